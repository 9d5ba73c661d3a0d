// The two pools work runs on: the task pool for asynchronous jobs (it grows on
// demand, since jobs may wait on the network for long) and the bounded pool for
// blocking work such as database statements and credential-store calls.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

#include "base/result.h"

namespace parlune::rt {

// Handle of a spawned job: it can be waited for; dropping it detaches the job.
class TaskHandle {
 public:
  struct State;
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool is_finished() const;
  void wait() const;
  // True when the job finished before the deadline.
  bool wait_until(std::chrono::steady_clock::time_point deadline) const;
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
    return wait_until(std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
  }
  bool valid() const { return state_ != nullptr; }

 private:
  std::shared_ptr<State> state_;
};

// Runs fn on the task pool. An exception escaping fn is logged and ends only that job.
TaskHandle spawn(std::function<void()> fn);

// Runs fn on the blocking pool without waiting for it.
TaskHandle spawn_blocking(std::function<void()> fn);

// Waits for every job of both pools to end; called at the end of main, before
// the program's static objects go, since a job still running (a speech model's
// inference, say) uses libraries whose own statics would otherwise die under it.
void join_pools();

namespace detail {
void submit_blocking(std::function<void()> fn);
bool on_blocking_pool();
}  // namespace detail

// Runs fn on the blocking pool and waits for its result; an exception thrown by
// fn is rethrown here. Called from the blocking pool itself, fn runs inline so
// nested calls cannot exhaust the pool.
template <class F>
auto run_blocking(F&& fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (detail::on_blocking_pool()) return fn();
  auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
  auto result = task->get_future();
  detail::submit_blocking([task] { (*task)(); });
  return result.get();
}

// Why a job on the blocking pool gave no result: it threw, or could not be queued.
struct JoinError {
  std::string message;
};

namespace detail {
// What get returns, or a JoinError for what it threw.
template <class G>
auto caught(G&& get) -> Result<std::invoke_result_t<G>, JoinError> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<G>>) {
      get();
      return {};
    } else {
      return Result<std::invoke_result_t<G>, JoinError>(tl::in_place, get());
    }
  } catch (const std::exception& failure) {
    return unexpected(JoinError{failure.what()});
  } catch (...) {
    return unexpected(JoinError{"unknown failure"});
  }
}
class WorkerPool;
}  // namespace detail

// run_blocking with the failure as a value: what the job returns, or a
// JoinError, so no caller writes its own catch around the wait.
template <class F>
auto try_run_blocking(F&& fn) -> Result<std::invoke_result_t<F>, JoinError> {
  return detail::caught([&] { return run_blocking(std::forward<F>(fn)); });
}

// A few threads of their own, for long work from outside (a file import) that
// must never keep database statements waiting on the blocking pool. Joined as
// it goes.
class PrivatePool {
 public:
  explicit PrivatePool(std::size_t threads);
  ~PrivatePool();
  PrivatePool(const PrivatePool&) = delete;
  PrivatePool& operator=(const PrivatePool&) = delete;

  // Runs fn on this pool and waits for it, as try_run_blocking does.
  template <class F>
  auto try_run(F&& fn) -> Result<std::invoke_result_t<F>, JoinError> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
    auto result = task->get_future();
    submit([task] { (*task)(); });
    return detail::caught([&] { return result.get(); });
  }

 private:
  void submit(std::function<void()> fn);
  std::unique_ptr<detail::WorkerPool> pool_;
};

}  // namespace parlune::rt
