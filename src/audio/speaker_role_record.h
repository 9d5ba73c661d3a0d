// The side of the conversation a transcript comes from: the other party through
// the system audio, or the user through the microphone.
#pragma once

#include "records/record.h"

namespace parlune::audio {

enum class SpeakerRole { interviewer, candidate };
PARLUNE_ENUM(SpeakerRole, interviewer, candidate)

}  // namespace parlune::audio
