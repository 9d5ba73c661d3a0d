// Why a running answer request was cancelled; passed unchanged into the
// `reason` of the overlay's cancellation event.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlune::session {

enum class CancelReason : std::uint8_t {
  NewSpeech = 0,
  UserCancel = 1,
  Failover = 2,
  SessionStopped = 3,
};

// "newSpeech", "userCancel", "failover", "sessionStopped".
std::string_view cancel_reason_name(CancelReason reason);

// Written in JSON as its name.
template <class Json>
void to_json(Json& out, CancelReason reason) {
  out = cancel_reason_name(reason);
}

}  // namespace parlune::session
