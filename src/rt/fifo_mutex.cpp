/*
 * Grants the lock by ticket: lock() draws a number and waits until serving_ reaches it, while
 * releasing a Guard advances serving_ through pass_on().
 */
#include "rt/fifo_mutex.h"

namespace parlune::rt {

FifoMutex::Guard& FifoMutex::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = other.owner_;
    other.owner_ = nullptr;
  }
  return *this;
}

void FifoMutex::Guard::release() {
  if (owner_ == nullptr) return;
  std::lock_guard lock(owner_->mutex_);
  owner_->pass_on();
  owner_ = nullptr;
}

std::optional<FifoMutex::Guard> FifoMutex::lock(const CancellationToken& token) {
  // Registered before the mutex is taken: an already fired token runs it at once.
  auto wake = token.on_cancel([this] {
    std::lock_guard lock(mutex_);
    turn_.notify_all();
  });
  // Declared after wake, so it unlocks before wake unregisters, which may wait for a callback that
  // needs mutex_.
  std::unique_lock lock(mutex_);
  const auto ticket = next_ticket_++;
  turn_.wait(lock, [&] { return serving_ == ticket || token.is_cancelled(); });
  if (token.is_cancelled()) {
    if (serving_ == ticket) {
      pass_on();
    } else {
      abandoned_.insert(ticket);
    }
    return std::nullopt;
  }
  return Guard(this);
}

std::size_t FifoMutex::queue_length() {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(next_ticket_ - serving_) - abandoned_.size();
}

// Skips tickets given up while queued: with serving_ 3 and abandoned_ {4, 5}, it stops at 6.
void FifoMutex::pass_on() {
  ++serving_;
  while (abandoned_.erase(serving_) == 1) ++serving_;
  turn_.notify_all();
}

}  // namespace parlune::rt
