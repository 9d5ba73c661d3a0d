#include "base/doorbell.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace parlune::base {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "the kernel waits on the word itself");

// The kernel's wait on a word: returns at a wake, at the timeout, or at once
// when the word no longer holds `expected`.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::chrono::nanoseconds timeout) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec relative{static_cast<std::time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
  (void)syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, &relative, nullptr,
                0);
}

void futex_wake_one(std::atomic<std::uint32_t>& word) {
  (void)syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

void Doorbell::press() {
  if (state_.exchange(kPressed) == kWaiting) futex_wake_one(state_);
}

bool Doorbell::wait_for(std::chrono::nanoseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::uint32_t idle = kIdle;
  if (state_.compare_exchange_strong(idle, kWaiting)) {
    // A signal or a spurious return goes back to sleep for the time left.
    for (auto left = timeout; state_.load() == kWaiting && left > std::chrono::nanoseconds::zero();
         left = deadline - std::chrono::steady_clock::now()) {
      futex_wait(state_, kWaiting, left);
    }
  }
  return state_.exchange(kIdle) == kPressed;
}

}  // namespace parlune::base
