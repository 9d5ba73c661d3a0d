/*
 * Follows the in-flight flag through the life of a claim: taken, dropped, released, lost inside a
 * channel, and outlived by a newer claim. Dropping a claim clears the flag unless the claim was
 * released or a later one has taken its place.
 */
#include "session/screen_solve_claim.h"

#include <gtest/gtest.h>

#include "session/session_command.h"

namespace parlune::session {
namespace {

// Claims made through one Flag share its flag and its tickets, so they compete with each other.
struct Flag {
  std::shared_ptr<std::atomic<bool>> in_flight = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ScreenSolveTickets> tickets = std::make_shared<ScreenSolveTickets>();
  std::optional<ScreenSolveClaim> take() { return ScreenSolveClaim::take(in_flight, tickets); }
};

TEST(ScreenSolveClaim, OneAtATimeAndADroppedClaimFreesTheFlag) {
  Flag flag;
  auto first = flag.take();
  ASSERT_TRUE(first);
  EXPECT_TRUE(flag.in_flight->load());
  EXPECT_FALSE(flag.take());
  first.reset();
  EXPECT_FALSE(flag.in_flight->load());

  auto released = flag.take();
  ASSERT_TRUE(released);
  released->release();
  released.reset();
  EXPECT_TRUE(flag.in_flight->load());  // whoever it was released to clears it
}

TEST(ScreenSolveClaim, ARequestLostInAClosedChannelFreesTheFlag) {
  Flag flag;
  {
    auto [sender, receiver] = session_command_channel();
    auto claim = flag.take();
    ASSERT_TRUE(claim);
    // The claim moves into the message, so the unread channel holds it when the scope ends.
    ASSERT_TRUE(sender.try_send(SessionCommand::ScreenSolve{"id", "data:image/png;base64,AA", "p", std::move(*claim)}));
    EXPECT_TRUE(flag.in_flight->load());
  }  // the session ended before its orchestrator took the request
  EXPECT_FALSE(flag.in_flight->load());
}

TEST(ScreenSolveClaim, AStaleClaimNeverFreesANewerRequestsFlag) {
  Flag flag;
  auto stale = flag.take();
  ASSERT_TRUE(stale);
  flag.in_flight->store(false);  // as a session start clears it
  auto newer = flag.take();
  ASSERT_TRUE(newer);
  // Both claims share the flag; only the newer one may clear it now.
  stale.reset();
  EXPECT_TRUE(flag.in_flight->load());
  newer.reset();
  EXPECT_FALSE(flag.in_flight->load());
}

}  // namespace
}  // namespace parlune::session
