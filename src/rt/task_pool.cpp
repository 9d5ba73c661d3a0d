#include "rt/task_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

namespace parlune::rt {

struct TaskHandle::State {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;

  void finish() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    done_changed.notify_all();
  }
};

bool TaskHandle::is_finished() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

void TaskHandle::wait() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->done_changed.wait(lock, [&] { return state_->done; });
}

bool TaskHandle::wait_until(std::chrono::steady_clock::time_point deadline) const {
  if (!state_) return true;
  std::unique_lock lock(state_->mutex);
  return state_->done_changed.wait_until(lock, deadline, [&] { return state_->done; });
}

namespace {
thread_local bool tl_on_blocking_pool = false;
}  // namespace

namespace detail {

// A pool of worker threads. With max_threads == 0 it grows without bound and
// idle workers end after a while; otherwise it keeps at most max_threads.
class WorkerPool {
 public:
  WorkerPool(std::size_t max_threads, bool blocking) : max_threads_(max_threads), blocking_(blocking) {
    // Workers log; make sure the logger outlives the pool at exit.
    spdlog::default_logger();
  }

  ~WorkerPool() { join(); }

  // A thread that outlives main (a detached scheduler, say) may still submit
  // while the pool is joined: its worker is joined in the next round.
  void join() {
    while (true) {
      std::vector<std::thread> workers;
      {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        work_ready_.notify_all();
        if (workers_.empty()) return;
        workers.swap(workers_);
      }
      for (auto& worker : workers) {
        if (worker.get_id() == std::this_thread::get_id()) {
          worker.detach();
        } else {
          worker.join();
        }
      }
    }
  }

  void submit(std::function<void()> fn) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(fn));
    reap_finished();
    if (idle_ < queue_.size() && (max_threads_ == 0 || live_ < max_threads_)) {
      ++live_;
      workers_.emplace_back([this] { run(); });
      return;
    }
    // Woken after the unlock, the worker does not block again on the mutex.
    lock.unlock();
    work_ready_.notify_one();
  }

 private:
  void run() {
    tl_on_blocking_pool = blocking_;
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      bool woke = work_ready_.wait_for(lock, kIdleLimit, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty() && (stopping_ || !woke)) break;
      auto fn = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        fn();
      } catch (const std::exception& e) {
        spdlog::error("background job failed: {}", e.what());
      } catch (...) {
        spdlog::error("background job failed with an unknown exception");
      }
      lock.lock();
    }
    --live_;
    finished_.push_back(std::this_thread::get_id());
  }

  // Joins the threads of workers that ended after idling.
  void reap_finished() {
    for (auto id : finished_) {
      auto it = std::find_if(workers_.begin(), workers_.end(), [&](const std::thread& t) { return t.get_id() == id; });
      if (it != workers_.end()) {
        it->detach();  // it has left run(); nothing of the pool is touched any more
        workers_.erase(it);
      }
    }
    finished_.clear();
  }

  static constexpr std::chrono::seconds kIdleLimit{30};

  const std::size_t max_threads_;
  const bool blocking_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::vector<std::thread::id> finished_;
  std::size_t live_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace detail

namespace {

using detail::WorkerPool;

WorkerPool& task_pool() {
  static WorkerPool pool(0, false);
  return pool;
}

WorkerPool& blocking_pool() {
  static WorkerPool pool(std::max<std::size_t>(8, std::thread::hardware_concurrency()), true);
  return pool;
}

TaskHandle submit_with_handle(WorkerPool& pool, std::function<void()> fn) {
  auto state = std::make_shared<TaskHandle::State>();
  pool.submit([state, fn = std::move(fn)] {
    struct Finish {
      TaskHandle::State& s;
      ~Finish() { s.finish(); }
    } finish{*state};
    fn();
  });
  return TaskHandle(state);
}

}  // namespace

TaskHandle spawn(std::function<void()> fn) { return submit_with_handle(task_pool(), std::move(fn)); }

TaskHandle spawn_blocking(std::function<void()> fn) { return submit_with_handle(blocking_pool(), std::move(fn)); }

PrivatePool::PrivatePool(std::size_t threads) : pool_(std::make_unique<WorkerPool>(threads, false)) {}

PrivatePool::~PrivatePool() = default;

void PrivatePool::submit(std::function<void()> fn) { pool_->submit(std::move(fn)); }

void join_pools() {
  task_pool().join();
  blocking_pool().join();
}

namespace detail {
void submit_blocking(std::function<void()> fn) { blocking_pool().submit(std::move(fn)); }
bool on_blocking_pool() { return tl_on_blocking_pool; }
}  // namespace detail

}  // namespace parlune::rt
