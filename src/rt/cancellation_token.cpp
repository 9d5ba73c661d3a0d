/*
 * Implements a cancel signal whose copies share one State; threads can wait for it, register
 * callbacks or derive children. A cancel is final and takes effect once: it sets the flag, wakes
 * waiters, runs the callbacks, then passes on to the children. Children are held weakly, and
 * cancelling a child does not reach its parent. Callbacks and child cancels run with the mutex
 * released, so they may use the token themselves.
 */
#include "rt/cancellation_token.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace parlune::rt {

struct CancellationToken::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  // The thread running the callbacks while a cancel is in progress.
  bool running_callbacks = false;
  std::thread::id callback_thread;
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, std::function<void()>> callbacks;
  std::vector<std::weak_ptr<State>> children;

  void cancel() {
    std::map<std::uint64_t, std::function<void()>> to_run;
    std::vector<std::weak_ptr<State>> to_cancel;
    {
      std::lock_guard lock(mutex);
      if (cancelled) return;
      cancelled = true;
      running_callbacks = true;
      callback_thread = std::this_thread::get_id();
      // Swapped out under the lock that sets the flag, so a callback is either still pending for
      // unregister to erase or already due to run, never both.
      to_run.swap(callbacks);
      to_cancel.swap(children);
    }
    changed.notify_all();
    for (auto& [id, fn] : to_run) fn();
    {
      std::lock_guard lock(mutex);
      running_callbacks = false;
    }
    // Releases the unregister calls waiting on other threads; they do not wait for the children.
    changed.notify_all();
    for (auto& weak : to_cancel) {
      if (auto child = weak.lock()) child->cancel();
    }
  }

  // Once this returns on a thread other than the cancelling one, the callback is neither running
  // nor about to run, so what it captured may be destroyed.
  void unregister(std::uint64_t id) {
    std::unique_lock lock(mutex);
    if (callbacks.erase(id) > 0) return;
    // The callback may be running right now on the cancelling thread: wait for it,
    // unless this is that thread (a callback dropping its own registration).
    if (callback_thread != std::this_thread::get_id()) {
      changed.wait(lock, [&] { return !running_callbacks; });
    }
  }
};

// Moving empties the source's state_, so its destructor unregisters nothing.
CancellationToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {}

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // The registration held so far is dropped first, which may wait for its running callback.
    reset();
    state_ = std::move(other.state_);
    id_ = other.id_;
  }
  return *this;
}

CancellationToken::Registration::~Registration() { reset(); }

void CancellationToken::Registration::reset() {
  if (state_) state_->unregister(id_);
  state_.reset();
}

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

CancellationToken CancellationToken::child() const {
  auto child_state = std::make_shared<State>();
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled) {
      // Without this, a long-lived parent would gather one dead entry for every child it ever gave
      // out.
      std::erase_if(state_->children, [](const std::weak_ptr<State>& w) { return w.expired(); });
      state_->children.push_back(child_state);
      return CancellationToken(child_state);
    }
  }
  // No other thread can see the new state yet, so its flag needs no lock.
  child_state->cancelled = true;
  return CancellationToken(child_state);
}

void CancellationToken::cancel() const { state_->cancel(); }

bool CancellationToken::is_cancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

bool CancellationToken::wait_until(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(state_->mutex);
  // True when cancelled, even if the deadline has already passed; false when time ran out first.
  return state_->changed.wait_until(lock, deadline, [&] { return state_->cancelled; });
}

void CancellationToken::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return state_->cancelled; });
}

CancellationToken::Registration CancellationToken::on_cancel(std::function<void()> fn) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled) {
      auto id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(fn));
      return Registration(state_, id);
    }
  }
  // Already cancelled: runs at once on the caller's thread, outside the lock, and the empty
  // registration has nothing to undo.
  fn();
  return Registration();
}

}  // namespace parlune::rt
