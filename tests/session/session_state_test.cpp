#include "session/cancel_reason.h"
#include "session/session_state.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

TEST(SessionState, IsWrittenByNameInDeclaredOrder) {
  const char* names[] = {"stopped",      "arming",     "listening", "capturing",
                         "transcribing", "generating", "showing"};
  for (std::uint8_t i = 0; i < 7; ++i) {
    EXPECT_EQ(nlohmann::ordered_json(static_cast<SessionState>(i)), names[i]);
  }
}

TEST(CancelReason, IsWrittenByNameInDeclaredOrder) {
  const char* names[] = {"newSpeech", "userCancel", "failover", "sessionStopped"};
  for (std::uint8_t i = 0; i < 4; ++i) {
    EXPECT_EQ(nlohmann::json(static_cast<CancelReason>(i)), names[i]);
  }
}

}  // namespace
}  // namespace parlune::session
