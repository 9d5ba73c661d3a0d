// Why a running answer request was cancelled; passed unchanged into the
// `reason` of the overlay's cancellation event. Written by its variant name.
#pragma once

#include <cstdint>

#include "records/record.h"

namespace parlune::session {

enum class CancelReason : std::uint8_t { newSpeech, userCancel, failover, sessionStopped };
PARLUNE_ENUM(CancelReason, newSpeech, userCancel, failover, sessionStopped)

}  // namespace parlune::session
