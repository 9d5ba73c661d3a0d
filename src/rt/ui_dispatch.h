// Work that must run on the UI thread is posted through this interface: the
// desktop shell implements it on the GLib main loop, tests and the headless host
// with a queue of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace parlune::rt {

class UiDispatch {
 public:
  virtual ~UiDispatch() = default;
  // False when the UI thread takes no more work (it is stopping): fn is dropped.
  virtual bool post(std::function<void()> fn) = 0;
  virtual bool is_ui_thread() const = 0;
};

// Runs fn on the UI thread and waits for its result; inline when already there.
template <class F>
auto run_on_ui(UiDispatch& ui, F&& fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (ui.is_ui_thread()) return fn();
  auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
  auto result = task->get_future();
  ui.post([task] { (*task)(); });
  return result.get();
}

// A UI thread of its own: a single thread draining posted work in order.
class ThreadUiDispatch final : public UiDispatch {
 public:
  ThreadUiDispatch();
  ~ThreadUiDispatch() override;
  bool post(std::function<void()> fn) override;
  bool is_ui_thread() const override;

 private:
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

// Queues posted work until the test runs it; the thread that calls run_pending()
// counts as the UI thread.
class ManualUiDispatch final : public UiDispatch {
 public:
  bool post(std::function<void()> fn) override;
  bool is_ui_thread() const override;
  // Runs everything posted so far, and what that work posts in turn; returns the count.
  std::size_t run_pending();

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::thread::id ui_thread_ = std::this_thread::get_id();
};

}  // namespace parlune::rt
