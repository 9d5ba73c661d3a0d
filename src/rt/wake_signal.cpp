/*
 * Counts signals under a mutex, so a waiter compares the count it saw at listen() with the current
 * one instead of relying on being asleep at the right moment.
 */
#include "rt/wake_signal.h"

namespace parlune::rt {

WakeSignal::Waiter WakeSignal::listen() const {
  std::lock_guard lock(mutex_);
  return Waiter(*this, generation_);
}

void WakeSignal::notify_all() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  woken_.notify_all();
}

bool WakeSignal::Waiter::wait_until(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(signal_->mutex_);
  // If listen() saw 4 and a signal made it 5 before this call, the predicate holds at once and
  // nothing sleeps.
  return signal_->woken_.wait_until(lock, deadline, [&] { return signal_->generation_ != seen_; });
}

}  // namespace parlune::rt
