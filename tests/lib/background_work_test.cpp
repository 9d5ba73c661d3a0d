/*
 * Checks the list of running background jobs, where a job is present for as long as its WorkEntry
 * lives. Entering a job pairs a kind with a cancellation token, cancel fires the tokens of the
 * given kinds, and wait_idle blocks until those kinds are empty or the deadline passes.
 */
#include "lib/background_work.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace parlune::lib {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundWork, CancelFiresTheNamedKindsOfTheJobsStillInIt) {
  BackgroundWork work;
  const rt::CancellationToken history, research, gone, analysis;
  auto history_entry = work.enter(WorkKind::historyUpdate, history);
  const auto research_entry = work.enter(WorkKind::companyResearch, research);
  { const auto ended = work.enter(WorkKind::historyUpdate, gone); }
  // Moving an entry must hand over its place in the list, so the analysis job is still there to be
  // cancelled through kept.
  WorkEntry moved = work.enter(WorkKind::jobAnalysis, analysis);
  WorkEntry kept = std::move(moved);

  work.cancel({WorkKind::historyUpdate, WorkKind::jobAnalysis});
  EXPECT_TRUE(history.is_cancelled());
  EXPECT_TRUE(analysis.is_cancelled());
  EXPECT_FALSE(research.is_cancelled());
  EXPECT_FALSE(gone.is_cancelled());

  // An entry that outlives its list leaves quietly.
  auto outliving = std::make_unique<BackgroundWork>();
  // Declared after the list yet destroyed at the end of the test, when the list is already gone,
  // so its destructor must not touch freed memory.
  const WorkEntry late = outliving->enter(WorkKind::modelDownload, rt::CancellationToken{});
  outliving.reset();
}

// The job ends from its token's callback, on the cancelling thread: it leaves
// the list while the cancel still runs.
TEST(BackgroundWork, AJobEndingFromItsCancelCallbackLeavesTheList) {
  BackgroundWork work;
  const rt::CancellationToken token;
  std::optional<WorkEntry> entry = work.enter(WorkKind::companyResearch, token);
  // The reset removes the entry from inside work.cancel, so a cancel that held the list's lock
  // while firing tokens could deadlock here.
  const auto registration = token.on_cancel([&] { entry.reset(); });
  work.cancel({WorkKind::companyResearch});
  EXPECT_FALSE(entry);
  // A deadline of now turns the wait into a plain check that the list is already empty.
  EXPECT_TRUE(work.wait_idle({WorkKind::companyResearch}, std::chrono::steady_clock::now()));
}

TEST(BackgroundWork, WaitIdleEndsWhenTheLastJobOfTheKindsLeaves) {
  BackgroundWork work;
  EXPECT_TRUE(work.wait_idle({WorkKind::modelDownload}, std::chrono::steady_clock::now()));
  auto download = std::make_unique<WorkEntry>(work.enter(WorkKind::modelDownload, rt::CancellationToken{}));
  const auto other = work.enter(WorkKind::companyResearch, rt::CancellationToken{});
  EXPECT_FALSE(work.wait_idle({WorkKind::modelDownload}, std::chrono::steady_clock::now() + 1ms));
  EXPECT_TRUE(work.wait_idle({WorkKind::historyUpdate}, std::chrono::steady_clock::now()));

  // The minute is an upper bound that keeps a lost wake-up from hanging the test; the wait should
  // end as soon as the reset drops the entry, although the companyResearch job is still listed.
  std::thread ending([&] { download.reset(); });
  EXPECT_TRUE(work.wait_idle({WorkKind::modelDownload}, std::chrono::steady_clock::now() + 60s));
  ending.join();
}

}  // namespace
}  // namespace parlune::lib
