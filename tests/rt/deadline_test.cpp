#include "rt/deadline.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

TEST(RaceDeadline, TheFirstToEndDecides) {
  CancellationToken cancel;
  EXPECT_EQ(std::get<int>(race_deadline(cancel, 1h, [](CancellationToken) { return 7; })), 7);

  // The limit passes: the job's own token fires, so its work stops.
  auto stopped = std::make_shared<std::promise<void>>();
  auto job_stopped = stopped->get_future();
  auto timed_out = race_deadline(cancel, 20ms, [stopped](CancellationToken token) {
    token.wait();
    stopped->set_value();
    return 0;
  });
  EXPECT_EQ(std::get<RaceLoss>(timed_out), RaceLoss::TimedOut);
  job_stopped.wait();
  EXPECT_FALSE(cancel.is_cancelled());

  std::jthread canceller([&] { cancel.cancel(); });
  auto cancelled = race_deadline(cancel, 1h, [](CancellationToken token) {
    token.wait();
    return 0;
  });
  EXPECT_EQ(std::get<RaceLoss>(cancelled), RaceLoss::Cancelled);
  // A fired token wins even over a result that is ready.
  EXPECT_EQ(std::get<RaceLoss>(race_deadline(cancel, 1h, [](CancellationToken) { return 1; })), RaceLoss::Cancelled);
}

}  // namespace
}  // namespace parlune::rt
