/*
 * Joins two triggers, the parent's cancellation and a timer task, into one token. Both go through
 * the same shared state, which keeps the first reason, and the destructor ends the timer early and
 * waits for it.
 */
#include "rt/watchdog.h"

namespace parlune::rt {

namespace {
constexpr int kNotFired = 0;
constexpr int kCancelled = 1;
constexpr int kTimedOut = 2;
}  // namespace

struct Watchdog::State {
  CancellationToken token;
  CancellationToken done;  // fired when the watchdog goes, to end the timer
  std::atomic<int> reason{kNotFired};

  void fire(int why) {
    // Only the first caller changes the reason: after a timeout stores 2, a later parent cancel
    // finds 2 instead of 0 and leaves it. The reason is stored before the token is cancelled, so
    // whoever sees the token fired also finds a reason in fired().
    int expected = kNotFired;
    reason.compare_exchange_strong(expected, why);
    token.cancel();
  }
};

Watchdog::Watchdog(const CancellationToken& parent, std::chrono::steady_clock::duration limit)
    : state_(std::make_shared<State>()) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The callback and the timer each hold their own reference to the state, not to the Watchdog.
  parent_fired_ = parent.on_cancel([state = state_] { state->fire(kCancelled); });
  timer_ = spawn([state = state_, deadline] {
    if (!state->done.wait_until(deadline)) state->fire(kTimedOut);
  });
}

Watchdog::~Watchdog() {
  // Must come before the wait, which would otherwise last until the deadline. It ends the timer
  // without firing the job's token.
  state_->done.cancel();
  timer_.wait();
}

const CancellationToken& Watchdog::token() const { return state_->token; }

std::optional<RaceLoss> Watchdog::fired() const {
  switch (state_->reason.load()) {
    case kCancelled: return RaceLoss::Cancelled;
    case kTimedOut: return RaceLoss::TimedOut;
    default: return std::nullopt;
  }
}

}  // namespace parlune::rt
