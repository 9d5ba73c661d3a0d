// A job raced against a time limit and a cancellation token: whichever ends
// first decides, the token looked at first. The job gets a token of its own
// that fires when it loses, so a request in flight is dropped at once; it
// must own what it uses, since a lost job may end after its caller.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "rt/cancellation_token.h"
#include "rt/task_pool.h"

namespace parlune::rt {

enum class RaceLoss { Cancelled, TimedOut };

template <class R>
using Raced = std::variant<R, RaceLoss>;

namespace detail {

// The race itself: no deadline waits for the job or the token alone.
template <class F>
auto race_until(const CancellationToken& cancel, std::optional<std::chrono::steady_clock::time_point> deadline, F job)
    -> Raced<std::invoke_result_t<F&, CancellationToken>> {
  using R = std::invoke_result_t<F&, CancellationToken>;
  struct Shared {
    std::mutex mutex;
    std::optional<R> result;
    CancellationToken settled;
  };
  if (cancel.is_cancelled()) return RaceLoss::Cancelled;
  auto shared = std::make_shared<Shared>();
  const CancellationToken work = cancel.child();
  const auto woken = cancel.on_cancel([shared] { shared->settled.cancel(); });
  spawn([shared, work, job = std::move(job)]() mutable {
    auto result = job(work);
    {
      std::lock_guard lock(shared->mutex);
      shared->result.emplace(std::move(result));
    }
    shared->settled.cancel();
  });
  if (deadline) {
    shared->settled.wait_until(*deadline);
  } else {
    shared->settled.wait();
  }
  if (cancel.is_cancelled()) return RaceLoss::Cancelled;
  std::optional<R> result;
  {
    std::lock_guard lock(shared->mutex);
    result = std::move(shared->result);
  }
  if (!result) {
    work.cancel();
    return RaceLoss::TimedOut;
  }
  return std::move(*result);
}

}  // namespace detail

// Runs job(token) on the task pool and waits for the first of: `cancel`
// firing, `limit` passing, the job's result.
template <class F>
auto race_deadline(const CancellationToken& cancel, std::chrono::steady_clock::duration limit, F job)
    -> Raced<std::invoke_result_t<F&, CancellationToken>> {
  return detail::race_until(cancel, std::chrono::steady_clock::now() + limit, std::move(job));
}

// The same without a limit: the job's result, or Cancelled.
template <class F>
auto race_cancel(const CancellationToken& cancel, F job) -> Raced<std::invoke_result_t<F&, CancellationToken>> {
  return detail::race_until(cancel, std::nullopt, std::move(job));
}

}  // namespace parlune::rt
