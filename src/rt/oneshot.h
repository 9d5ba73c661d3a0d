// A one-shot reply: one value, sent at most once. Dropping the sender unsent
// closes it, so a waiting receiver never hangs on a reply that cannot come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"

namespace parlune::rt {

namespace detail {

// The state both ends share, its fields guarded by mutex. A reply travels through value when the
// receiver uses recv, or straight into continuation when then() was called before the send.
template <class T>
struct OneshotState {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  // Cleared by send as well as by drop, so false with an empty value means the reply was already
  // taken, went to a continuation or will never come.
  bool sender_open = true;
  bool receiver_open = true;
  // Set by OneshotReceiver::then: runs on the side that sends or drops.
  std::function<void(Result<T, RecvError>)> continuation;
};

}  // namespace detail

// Holds the state until send or drop resets state_; after that send returns false and destruction
// does nothing.
template <class T>
class OneshotSender {
 public:
  explicit OneshotSender(std::shared_ptr<detail::OneshotState<T>> state) : state_(std::move(state)) {}
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneshotSender(const OneshotSender&) = delete;
  OneshotSender& operator=(const OneshotSender&) = delete;
  ~OneshotSender() { drop(); }

  // False when the receiver is gone or a value was sent already.
  bool send(T value) {
    if (!state_) return false;
    bool delivered = false;
    std::function<void(Result<T, RecvError>)> continuation;
    {
      std::lock_guard lock(state_->mutex);
      // Taken under the lock but called after it, so a continuation may run long or touch this
      // state without deadlock. In that case value is not stored and goes directly to the call.
      continuation = std::move(state_->continuation);
      if (continuation) {
        delivered = true;
      } else if (state_->receiver_open && !state_->value) {
        state_->value.emplace(std::move(value));
        delivered = true;
      }
      state_->sender_open = false;
    }
    state_->ready.notify_all();
    // Reset before the continuation runs, so a later drop() finds no state and cannot report
    // Closed after a value.
    state_.reset();
    if (continuation) continuation(std::move(value));
    return delivered;
  }

  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_open;
  }

 private:
  void drop() {
    if (!state_) return;
    std::function<void(Result<T, RecvError>)> continuation;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_open = false;
      continuation = std::move(state_->continuation);
    }
    state_->ready.notify_all();
    state_.reset();
    if (continuation) continuation(unexpected(RecvError::Closed));
  }

  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <class T>
class OneshotReceiver {
 public:
  explicit OneshotReceiver(std::shared_ptr<detail::OneshotState<T>> state) : state_(std::move(state)) {}
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&&) noexcept = default;
  OneshotReceiver(const OneshotReceiver&) = delete;
  OneshotReceiver& operator=(const OneshotReceiver&) = delete;
  // After then() or a move state_ is null, so receiver_open stays true and is_closed() stays false
  // while a continuation is pending.
  ~OneshotReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_open = false;
  }

  // A reply that has arrived wins over a fired token, unlike in the channel's recv, because value
  // is checked first after the wait. Cancelled and Timeout leave the state as it is, so a later
  // call can still get the reply; once it was taken, another call returns Closed. Must not be
  // called after then() or on a moved-from receiver.
  Result<T, RecvError> recv(const CancellationToken* token = nullptr,
                            std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
    auto& s = *state_;
    CancellationToken::Registration wake;
    if (token != nullptr) {
      wake = token->on_cancel([&s] {
        std::lock_guard lock(s.mutex);
        s.ready.notify_all();
      });
    }
    // The lock has to go before wake does: unregistering waits for a running callback, and that
    // callback needs this mutex.
    std::unique_lock lock(s.mutex);
    auto done = [&] { return s.value.has_value() || !s.sender_open || (token && token->is_cancelled()); };
    if (deadline) {
      if (!s.ready.wait_until(lock, *deadline, done)) return unexpected(RecvError::Timeout);
    } else {
      s.ready.wait(lock, done);
    }
    if (s.value) {
      T value = std::move(*s.value);
      s.value.reset();
      return value;
    }
    if (token != nullptr && token->is_cancelled()) return unexpected(RecvError::Cancelled);
    return unexpected(RecvError::Closed);
  }
  Result<T, RecvError> recv(const CancellationToken& token) { return recv(&token); }

  // Instead of waiting: the continuation gets the value, or Closed, on the
  // thread that sends or drops the sender (at once if that has happened), so
  // no thread is parked on the reply. Consumes the receiver.
  void then(std::function<void(Result<T, RecvError>)> continuation) && {
    auto state = std::move(state_);
    std::optional<Result<T, RecvError>> ready;
    {
      // Looking for a reply and storing the continuation share one critical section: a send or
      // drop either came before and is seen here, or comes later and finds the continuation.
      std::lock_guard lock(state->mutex);
      if (state->value) {
        ready.emplace(std::move(*state->value));
        state->value.reset();
      } else if (!state->sender_open) {
        ready.emplace(unexpected(RecvError::Closed));
      } else {
        state->continuation = std::move(continuation);
      }
    }
    // ready is set only on the paths that did not move continuation away, so it is still callable
    // here, outside the lock.
    if (ready) continuation(std::move(*ready));
  }

 private:
  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot() {
  auto state = std::make_shared<detail::OneshotState<T>>();
  return {OneshotSender<T>(state), OneshotReceiver<T>(state)};
}

}  // namespace parlune::rt
