/*
 * Maps each cloud engine to the provider whose key it uses, and the local engine to none.
 */
#include "ai/traits/engine_key.h"

namespace parlune::ai {

std::optional<secrets::ProviderId> engine_key(TranscriptionEngine engine) {
  switch (engine) {
    case TranscriptionEngine::openAi: return secrets::ProviderId::openAi;
    case TranscriptionEngine::groq: return secrets::ProviderId::groq;
    case TranscriptionEngine::localWhisper: return std::nullopt;
  }
  // Reached only by a value outside the enumerators.
  return std::nullopt;
}

}  // namespace parlune::ai
