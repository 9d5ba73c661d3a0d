// A wake-up call that stores nothing: it wakes the waiters that exist when it
// is given, and a call with no waiter is lost. A waiter registers before it
// asks for what it will wait for, so a quick answer is not missed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace parlune::rt {

class WakeSignal {
 public:
  class Waiter {
   public:
    // True when the signal was given after this waiter was made.
    bool wait_until(std::chrono::steady_clock::time_point deadline) const;

   private:
    friend class WakeSignal;
    Waiter(const WakeSignal& signal, std::uint64_t seen) : signal_(&signal), seen_(seen) {}
    const WakeSignal* signal_;
    std::uint64_t seen_;
  };

  Waiter listen() const;
  void notify_all();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable woken_;
  std::uint64_t generation_ = 0;
};

}  // namespace parlune::rt
