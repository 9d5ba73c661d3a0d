// The template part of session_thread.h.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/thread_name.h"

#include "rt/detached_threads.h"
#include "rt/task_pool.h"

namespace parlune::session {

template <class Body>
Result<void, std::string> spawn_session_thread(std::string name, rt::CancellationToken stop,
                                               std::shared_ptr<lib::AppHandle> app, Body body) {
  // std::function needs a copyable target; the body is moved in and called once.
  auto shared_body = std::make_shared<Body>(std::move(body));
  // The thread owns all it uses through its captures, since the caller may return before the body
  // has run.
  return rt::spawn_detached(
      [name = std::move(name), stop = std::move(stop), app = std::move(app), shared_body = std::move(shared_body)] {
        base::name_current_thread(name);
        try {
          (*shared_body)();
        } catch (const std::exception& fault) {
          report_task_fault(name, fault.what(), stop, app.get());
        } catch (...) {
          report_task_fault(name, "unknown exception", stop, app.get());
        }
      });
}

// Both sides share one block whose done token is cancelled by whichever comes first, fn's end or
// the stop. Shared ownership keeps the block alive for an fn that outlasts the caller.
template <class T>
std::optional<T> run_blocking_until_cancelled(std::function<T()> fn, const rt::CancellationToken& stop) {
  struct Shared {
    std::mutex mutex;
    std::optional<T> value;
    rt::CancellationToken done;
  };
  auto shared = std::make_shared<Shared>();
  rt::spawn_blocking([shared, fn = std::move(fn)] {
    try {
      auto value = fn();
      // Locked only after fn has returned, so a caller woken by a stop never waits for fn here.
      std::lock_guard lock(shared->mutex);
      shared->value = std::move(value);
    } catch (...) {  // no value: the caller sees the same as a cancellation
    }
    // Comes after the value is stored, so the woken caller finds it.
    shared->done.cancel();
  });
  auto wake = stop.on_cancel([shared] { shared->done.cancel(); });
  shared->done.wait();
  std::lock_guard lock(shared->mutex);
  // A value that arrives together with a stop may still be returned, so callers check the token
  // themselves.
  return std::move(shared->value);
}

}  // namespace parlune::session
