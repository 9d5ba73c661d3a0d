/*
 * Runs posted functions one at a time in posting order, either on a thread the object owns or on
 * whichever thread drains the queue by hand. In both variants a mutex guards the queue and is
 * released before a function runs.
 */
#include "rt/ui_dispatch.h"

namespace parlune::rt {

ThreadUiDispatch::ThreadUiDispatch()
    : thread_([this] {
        std::unique_lock lock(mutex_);
        while (true) {
          // Stopping alone does not end the loop: with three functions queued when stopping_ is
          // set, all three still run and the next pass returns.
          work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
          if (queue_.empty()) return;
          auto fn = std::move(queue_.front());
          queue_.pop_front();
          // Posted work may itself call post(), which takes this same non-recursive mutex and
          // would deadlock if it were still held.
          lock.unlock();
          fn();
          lock.lock();
        }
      }) {}

ThreadUiDispatch::~ThreadUiDispatch() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a post() either queues before it and is still run, or sees it and
    // returns false.
    stopping_ = true;
  }
  work_ready_.notify_all();
  thread_.join();
}

bool ThreadUiDispatch::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(fn));
  }
  work_ready_.notify_one();
  return true;
}

bool ThreadUiDispatch::is_ui_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

bool ManualUiDispatch::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
  return true;
}

bool ManualUiDispatch::is_ui_thread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == ui_thread_;
}

std::size_t ManualUiDispatch::run_pending() {
  std::size_t ran = 0;
  while (true) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      // Claimed before the queue is checked, so a call that finds nothing queued still makes its
      // caller the UI thread.
      ui_thread_ = std::this_thread::get_id();
      if (queue_.empty()) return ran;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
    ++ran;
  }
}

}  // namespace parlune::rt
