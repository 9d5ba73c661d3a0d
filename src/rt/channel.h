// Multi-producer, single-consumer channel, bounded or unbounded. The channel is
// closed for the receiver once every sender is gone (after the queued values are
// drained), and for the senders once the receiver is gone or closes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.h"
#include "rt/cancellation_token.h"

namespace parlune::rt {

enum class SendError { Closed, Full, Cancelled };
enum class RecvError { Closed, Cancelled, Timeout };

// "channel closed" / "no available capacity" / "cancelled", the texts pipeline
// failures carry.
const char* to_text(SendError error);
const char* to_text(RecvError error);

namespace detail {

template <class T>
struct ChannelState {
  explicit ChannelState(std::size_t cap) : capacity(cap) {}

  std::mutex mutex;
  std::condition_variable readable;
  std::condition_variable writable;
  std::deque<T> queue;
  const std::size_t capacity;  // 0: unbounded
  std::size_t senders = 1;
  bool receiver_open = true;

  bool full() const { return capacity != 0 && queue.size() >= capacity; }

  // Wakes waiters of both sides when the token fires, so a blocked call sees it.
  CancellationToken::Registration wake_on(const CancellationToken* token) {
    if (token == nullptr) return {};
    return token->on_cancel([this] {
      std::lock_guard lock(mutex);
      readable.notify_all();
      writable.notify_all();
    });
  }
};

}  // namespace detail

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { add_ref(); }
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      release();
      state_ = other.state_;
      add_ref();
    }
    return *this;
  }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Waits for room; fails when the receiver is gone or the token is cancelled.
  Result<void, SendError> send(T value, const CancellationToken* token = nullptr) const {
    auto& s = *state_;
    auto wake = s.wake_on(token);
    std::unique_lock lock(s.mutex);
    s.writable.wait(lock, [&] { return !s.receiver_open || !s.full() || (token != nullptr && token->is_cancelled()); });
    if (!s.receiver_open) return unexpected(SendError::Closed);
    if (s.full()) return unexpected(SendError::Cancelled);
    s.queue.push_back(std::move(value));
    // Woken after the unlock, the receiver does not block again on the mutex.
    lock.unlock();
    s.readable.notify_one();
    return {};
  }
  Result<void, SendError> send(T value, const CancellationToken& token) const { return send(std::move(value), &token); }

  Result<void, SendError> try_send(T value) const { return try_send_from(value); }

  // Like try_send, but the value is moved out only when it is accepted: a
  // refused value stays with the caller.
  Result<void, SendError> try_send_from(T& value) const {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.receiver_open) return unexpected(SendError::Closed);
    if (s.full()) return unexpected(SendError::Full);
    s.queue.push_back(std::move(value));
    lock.unlock();
    s.readable.notify_one();
    return {};
  }

  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_open;
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t);
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void add_ref() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void release() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) state_->readable.notify_all();
    }
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits for a value; a cancelled token wins over a queued value, so a
  // cancelled consumer stops at once.
  Result<T, RecvError> recv(const CancellationToken* token = nullptr,
                            std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
    auto& s = *state_;
    auto ready = [&] { return !s.queue.empty() || s.senders == 0 || (token != nullptr && token->is_cancelled()); };
    // The token's wake-up is registered only when the call has to wait, and
    // dropped after the unlock: its callback takes the mutex.
    CancellationToken::Registration wake;
    std::unique_lock lock(s.mutex);
    if (!ready()) {
      lock.unlock();
      wake = s.wake_on(token);
      lock.lock();
    }
    if (deadline) {
      if (!s.readable.wait_until(lock, *deadline, ready)) return unexpected(RecvError::Timeout);
    } else {
      s.readable.wait(lock, ready);
    }
    if (token != nullptr && token->is_cancelled()) return unexpected(RecvError::Cancelled);
    if (s.queue.empty()) return unexpected(RecvError::Closed);
    return pop(lock);
  }
  Result<T, RecvError> recv(const CancellationToken& token) { return recv(&token); }
  Result<T, RecvError> recv_until(std::chrono::steady_clock::time_point deadline,
                                  const CancellationToken* token = nullptr) {
    return recv(token, deadline);
  }

  std::optional<T> try_recv() {
    std::unique_lock lock(state_->mutex);
    if (state_->queue.empty()) return std::nullopt;
    return pop(lock);
  }

  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
  }

  // Refuses further sends; values already queued can still be received.
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_open = false;
    state_->writable.notify_all();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t);
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  T pop(std::unique_lock<std::mutex>&) {
    T value = std::move(state_->queue.front());
    state_->queue.pop_front();
    state_->writable.notify_one();
    return value;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

// A channel holding at most `capacity` values (capacity > 0).
template <class T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity) {
  return make_channel<T>(capacity == 0 ? 1 : capacity);
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
  return make_channel<T>(0);
}

}  // namespace parlune::rt
