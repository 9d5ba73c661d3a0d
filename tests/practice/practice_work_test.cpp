/*
 * Checks that practice work runs one job at a time. begin_practice_job puts a job in the shared
 * slot and returns its guard, and a second call is refused as busy while the slot is taken. Finish
 * and cancel merely signal the job; the slot is emptied when the guard goes. The language and
 * window rules are checked at the end.
 */
#include "practice/practice_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "practice/practice_rules.h"

namespace parlune::practice {
namespace {

TEST(PracticeWork, OfTwoRacingJobsOneRunsAndOneIsBusy) {
  auto work = std::make_shared<PracticeWork>();
  for (int round = 0; round < 50; ++round) {
    // Both threads wait here, so that their calls fall as close together as possible.
    std::barrier start(2);
    std::atomic<int> busy = 0;
    std::optional<PracticeJobGuard> guards[2];
    std::jthread racers[2];
    for (int i = 0; i < 2; ++i) {
      racers[i] = std::jthread([&, i] {
        start.arrive_and_wait();
        auto guard = begin_practice_job(work);
        if (guard) {
          // The winner's guard is kept outside the thread; if it died with the lambda, the slot
          // could be free again before the other thread tried.
          guards[i].emplace(std::move(*guard));
        } else {
          EXPECT_EQ(guard.error(), lib::practice_error("busy"));
          ++busy;
        }
      });
    }
    for (auto& racer : racers) racer.join();
    ASSERT_EQ(busy.load(), 1);
    guards[0].reset();
    guards[1].reset();
    EXPECT_FALSE(*work->slot().lock());
  }
}

TEST(PracticeWork, StopCancelsButOnlyTheGuardFreesTheSlot) {
  auto work = std::make_shared<PracticeWork>();
  auto guard = begin_practice_job(work);
  ASSERT_TRUE(guard);
  // These copies share their state with the job's own tokens, so they show the signals sent later.
  const auto cancel = guard->job().cancel;
  const auto finish = guard->job().finish;
  finish_practice_job(*work);
  EXPECT_TRUE(finish.is_cancelled());
  EXPECT_FALSE(cancel.is_cancelled());
  stop_practice(*work);
  EXPECT_TRUE(cancel.is_cancelled());
  // Still held: a second job cannot start beside the stopping one.
  EXPECT_EQ(begin_practice_job(work).error(), lib::practice_error("busy"));
  { auto done = std::move(*guard); }
  EXPECT_TRUE(begin_practice_job(work));
}

TEST(PracticeWork, AGuardLeavesANewerJobInTheSlot) {
  auto work = std::make_shared<PracticeWork>();
  auto stale = begin_practice_job(work);
  ASSERT_TRUE(stale);
  // The slot is swapped by hand, so the old guard must compare jobs before it clears anything.
  auto newer = std::make_shared<PracticeJob>();
  *work->slot().lock() = newer;
  { auto done = std::move(*stale); }
  EXPECT_EQ(*work->slot().lock(), newer);
  EXPECT_FALSE(newer->cancel.is_cancelled());
}

TEST(PracticeRules, LanguagesAndWindow) {
  EXPECT_EQ(practice_language_name("en"), "English");
  EXPECT_EQ(practice_language_name("id"), "Indonesian");
  // Codes match exactly, with no change of case, region or blanks.
  for (const char* code : {"EN", "ID", "en-US", " en", ""}) {
    EXPECT_EQ(practice_language_name(code).error(), lib::practice_error("invalid")) << code;
  }
  EXPECT_TRUE(ensure_practice_window("practice"));
  EXPECT_EQ(ensure_practice_window("practice ").error(), lib::practice_error("unavailable"));
}

}  // namespace
}  // namespace parlune::practice
