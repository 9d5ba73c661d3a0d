// The reminder scheduler's shared state: the token that ends it, and the wake
// through which it re-reads its clock or runs a check on request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "rt/cancellation_token.h"

namespace parlune::reminders {

class ReminderState {
 public:
  ReminderState() = default;
  ReminderState(const ReminderState&) = delete;
  ReminderState& operator=(const ReminderState&) = delete;
  // Ends the scheduler and waits for it.
  ~ReminderState();

  // Fired by the shutdown; the scheduler runs under a child of it.
  rt::CancellationToken token;

  // The scheduler looks at its clock again (after a test moved it); returns
  // once it has, or once it has ended.
  void nudge();
  // Asks the scheduler for one check now and waits until its events are out;
  // false while no scheduler runs (not yet, or no longer).
  bool check_now();

  // For the scheduler.
  struct Wake {
    std::uint64_t check_ticket = 0;  // 0: no check was asked for
    std::uint64_t nudges_seen = 0;   // hand back to the next wait once the clock was read
  };
  // Waits until the steady deadline, a nudge after `nudges_seen`, a check
  // request or the cancel; `nudges_seen` nudges have been answered by now.
  Wake wait(const rt::CancellationToken& scheduler, std::chrono::steady_clock::time_point deadline,
            std::uint64_t nudges_seen);
  void check_done(std::uint64_t ticket);
  // The scheduler's thread, kept so that it ends with this state (none: the
  // caller waits for the loop itself).
  void scheduler_started(std::thread thread = {});
  void scheduler_ended();
  // False once this state is gone: destroyed by the scheduler's own thread, when
  // a check dropped the program's last handle.
  std::shared_ptr<const std::atomic<bool>> alive_flag() const { return alive_; }

 private:
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t nudges_ = 0;
  std::uint64_t nudges_answered_ = 0;
  std::uint64_t requested_ = 0;
  std::uint64_t completed_ = 0;
  bool started_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace parlune::reminders
