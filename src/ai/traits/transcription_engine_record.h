// The speech-to-text engines a user can choose: the main API, the local model
// or the free-quota API.
#pragma once

#include "records/record.h"

namespace parlune::ai {

enum class TranscriptionEngine { openAi, localWhisper, groq };
PARLUNE_ENUM(TranscriptionEngine, openAi, localWhisper, groq)

}  // namespace parlune::ai
