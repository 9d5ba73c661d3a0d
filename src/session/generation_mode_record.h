// The kind of answer that a generationStarted event announces: one about the
// conversation, or one about a captured screen, which the overlay keeps apart.
#pragma once

#include "records/record.h"

namespace parlune::session {

enum class GenerationMode { teleprompter, vision };
PARLUNE_ENUM(GenerationMode, teleprompter, vision)

}  // namespace parlune::session
