/*
 * Maps each session state to the lowercase name that to_json writes.
 */
#include "session/session_state.h"

namespace parlune::session {

std::string_view session_state_name(SessionState state) {
  switch (state) {
    case SessionState::Stopped: return "stopped";
    case SessionState::Arming: return "arming";
    case SessionState::Listening: return "listening";
    case SessionState::Capturing: return "capturing";
    case SessionState::Transcribing: return "transcribing";
    case SessionState::Generating: return "generating";
    case SessionState::Showing: return "showing";
  }
  // Reached only by a value outside the enumerators, such as a cast from 7.
  return "stopped";
}

}  // namespace parlune::session
