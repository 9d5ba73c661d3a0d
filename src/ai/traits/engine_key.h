// Which key a speech-to-text engine needs: its cloud provider's, none for the
// local model.
#pragma once

#include <optional>

#include "ai/traits/transcription_engine_record.h"
#include "secrets/provider_id_record.h"

namespace parlune::ai {

std::optional<secrets::ProviderId> engine_key(TranscriptionEngine engine);

}  // namespace parlune::ai
