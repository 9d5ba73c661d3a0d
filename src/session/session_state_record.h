// The live session's state as the overlay shows it; the orchestrator keeps it
// and publishes every change. Written by its variant name.
#pragma once

#include <cstdint>

#include "records/record.h"

namespace parlune::session {

enum class SessionState : std::uint8_t { stopped, arming, listening, capturing, transcribing, generating, showing };
PARLUNE_ENUM(SessionState, stopped, arming, listening, capturing, transcribing, generating, showing)

}  // namespace parlune::session
