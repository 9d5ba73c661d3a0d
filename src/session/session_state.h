// The live session's state as the overlay shows it; the orchestrator keeps it
// and publishes every change.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlune::session {

enum class SessionState : std::uint8_t {
  Stopped = 0,
  Arming = 1,
  Listening = 2,
  Capturing = 3,
  Transcribing = 4,
  Generating = 5,
  Showing = 6,
};

// "stopped", "arming", "listening", "capturing", "transcribing", "generating", "showing".
std::string_view session_state_name(SessionState state);

// Written in JSON as its name.
template <class Json>
void to_json(Json& out, SessionState state) {
  out = session_state_name(state);
}

}  // namespace parlune::session
