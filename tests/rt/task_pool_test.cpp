/*
 * Covers the job pool and the dispatch of work to a UI thread. Jobs are started with spawn or
 * spawn_blocking and followed through their handles, or run to a result with run_blocking and
 * try_run_blocking, which differ in how a thrown exception reaches the caller. Tokens hold jobs
 * open so that the unfinished state can be observed without depending on timing.
 */
#include "rt/task_pool.h"
#include "rt/cancellation_token.h"
#include "rt/ui_dispatch.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

TEST(TaskPool, SpawnedJobsRunConcurrentlyEvenWhenEachOneWaits) {
  // Long-waiting jobs must not starve each other: all of them are running at once.
  constexpr int kJobs = 40;
  // The jobs capture these locals by reference, so the handles must be waited for before the test
  // returns.
  CancellationToken release;
  std::atomic<int> running = 0;
  std::vector<TaskHandle> handles;
  for (int i = 0; i < kJobs; ++i) {
    handles.push_back(spawn([&] {
      ++running;
      release.wait();
    }));
  }
  while (running < kJobs) std::this_thread::yield();
  // No job can have ended yet, because release has not fired.
  EXPECT_FALSE(handles.front().is_finished());
  release.cancel();
  for (auto& h : handles) h.wait();
  EXPECT_TRUE(handles.back().is_finished());
}

TEST(TaskPool, RunBlockingReturnsTheResultAndRethrows) {
  EXPECT_EQ(run_blocking([] { return 6 * 7; }), 42);
  // The explicit int return type is needed: a body that only throws would otherwise deduce void.
  EXPECT_THROW(run_blocking([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
  // Nested use from the blocking pool runs inline rather than waiting on itself.
  EXPECT_EQ(run_blocking([] { return run_blocking([] { return 1; }) + 1; }), 2);
}

TEST(TaskPool, TryRunBlockingGivesTheValueOrTheJoinError) {
  EXPECT_EQ(try_run_blocking([] { return 6 * 7; }), 42);
  const auto thrown = try_run_blocking([]() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().message, "boom");
  // An int is not a std::exception and has no what() text, hence the fixed message.
  EXPECT_EQ(try_run_blocking([]() -> int { throw 7; }).error().message, "unknown failure");
  EXPECT_TRUE(try_run_blocking([] {}));
  // A job's own result type stays whole inside, even a failed one.
  const auto inner = try_run_blocking([]() -> Result<int, JoinError> { return unexpected(JoinError{"inner"}); });
  // The outer result says that the job ran to its end; the error it returned is still inside.
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->error().message, "inner");
}

TEST(TaskPool, AJobThatThrowsEndsAloneAndItsHandleFinishes) {
  auto handle = spawn([] { throw std::runtime_error("job failed"); });
  handle.wait();
  EXPECT_TRUE(handle.is_finished());
  // The pool must still take and finish work after a job has thrown.
  EXPECT_EQ(run_blocking([] { return 3; }), 3);
}

TEST(TaskPool, WaitUntilReportsAnUnfinishedJob) {
  CancellationToken release;
  auto handle = spawn_blocking([&] { release.wait(); });
  // The job waits on release, so the short wait has to run out.
  EXPECT_FALSE(handle.wait_for(10ms));
  release.cancel();
  EXPECT_TRUE(handle.wait_for(10s));
}

TEST(UiDispatch, ManualDispatchRunsPostedWorkInOrderOnTheCallingThread) {
  ManualUiDispatch ui;
  std::vector<int> order;
  ui.post([&] { order.push_back(1); });
  ui.post([&] {
    order.push_back(2);
    ui.post([&] { order.push_back(3); });
  });
  // Three, not two: the work posted by the second job while it runs is handled in the same call,
  // after what was queued before it.
  EXPECT_EQ(ui.run_pending(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(ui.is_ui_thread());
}

TEST(UiDispatch, RunOnUiWaitsForTheResultFromAnotherThread) {
  ThreadUiDispatch ui;
  EXPECT_FALSE(ui.is_ui_thread());
  // The test thread is not the UI thread, so the true result shows that the lambda ran elsewhere.
  auto on_ui = run_on_ui(ui, [&] { return ui.is_ui_thread(); });
  EXPECT_TRUE(on_ui);
}

}  // namespace
}  // namespace parlune::rt
