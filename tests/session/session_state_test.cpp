/*
 * Pins the JSON name and the number of seven session states and four cancel reasons, by casting
 * each index and comparing it with a list in the same order.
 */
#include "session/cancel_reason_record.h"
#include "session/session_state_record.h"

#include <gtest/gtest.h>

#include "records/codec.h"

namespace parlune::session {
namespace {

TEST(SessionState, IsWrittenByNameAndNumberedInDeclaredOrder) {
  const char* names[] = {"stopped", "arming", "listening", "capturing", "transcribing", "generating", "showing"};
  // Index 2, for instance, must give "listening", quotes included.
  for (std::uint8_t i = 0; i < 7; ++i) {
    EXPECT_EQ(records::to_json_text(static_cast<SessionState>(i)), std::string("\"") + names[i] + "\"");
  }
}

TEST(CancelReason, IsWrittenByNameAndNumberedInDeclaredOrder) {
  const char* names[] = {"newSpeech", "userCancel", "failover", "sessionStopped"};
  for (std::uint8_t i = 0; i < 4; ++i) {
    EXPECT_EQ(records::to_json_text(static_cast<CancelReason>(i)), std::string("\"") + names[i] + "\"");
  }
}

}  // namespace
}  // namespace parlune::session
