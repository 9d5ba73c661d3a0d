// The template part of session_thread.h.
#pragma once

#include <mutex>
#include <optional>

#include "rt/task_pool.h"

namespace parlune::session {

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
      std::lock_guard lock(shared->mutex);
      shared->value = std::move(value);
    } catch (...) {  // no value: the caller sees the same as a cancellation
    }
    shared->done.cancel();
  });
  auto wake = stop.on_cancel([shared] { shared->done.cancel(); });
  shared->done.wait();
  std::lock_guard lock(shared->mutex);
  return std::move(shared->value);
}

}  // namespace parlune::session
