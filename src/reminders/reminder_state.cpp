/*
 * Coordinates the scheduler thread with its callers through one mutex and one condition variable.
 * Nudges and check requests are rising counters, and a caller waits until the answered or
 * completed count reaches its own number. The end of the scheduler releases both kinds of waiter.
 */
#include "reminders/reminder_state.h"

#include <algorithm>

namespace parlune::reminders {

void ReminderState::nudge() {
  std::unique_lock lock(mutex_);
  const auto number = ++nudges_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return nudges_answered_ >= number || !started_ || ended_; });
}

bool ReminderState::check_now() {
  std::unique_lock lock(mutex_);
  if (!started_ || ended_ || token.is_cancelled()) return false;
  const auto ticket = ++requested_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return completed_ >= ticket || ended_; });
  return completed_ >= ticket;
}

ReminderState::Wake ReminderState::wait(const rt::CancellationToken& scheduler,
                                        std::chrono::steady_clock::time_point deadline, std::uint64_t nudges_seen) {
  // Registered before the lock is taken, because the callback locks the same mutex. That locking
  // also stops a cancel from slipping between the test of the condition and the sleep.
  auto wake_on_cancel = scheduler.on_cancel([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  nudges_answered_ = std::max(nudges_answered_, nudges_seen);
  changed_.notify_all();
  changed_.wait_until(lock, deadline,
                      [&] { return nudges_ != nudges_seen || requested_ > completed_ || scheduler.is_cancelled(); });
  // Hands out the newest ticket: with 4 and 5 pending, one check finished as 5 releases both
  // callers.
  return Wake{requested_ > completed_ ? requested_ : 0, nudges_};
}

void ReminderState::check_done(std::uint64_t ticket) {
  {
    std::lock_guard lock(mutex_);
    completed_ = std::max(completed_, ticket);
  }
  changed_.notify_all();
}

ReminderState::~ReminderState() {
  token.cancel();
  if (!thread_.joinable()) return;
  // The scheduler itself may drop the last handle of the program.
  if (thread_.get_id() == std::this_thread::get_id()) {
    alive_->store(false);
    thread_.detach();
  } else {
    thread_.join();
  }
}

void ReminderState::scheduler_started(std::thread thread) {
  std::lock_guard lock(mutex_);
  started_ = true;
  thread_ = std::move(thread);
}

void ReminderState::scheduler_ended() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

}  // namespace parlune::reminders
