/*
 * Stateless lookups: the preferences choose a segment length in milliseconds, and the engine
 * chooses a label.
 */
#include "session/runtime/engine_traits.h"

#include "session/session_texts.h"

namespace parlune::session {

using preferences::TranscriptionEngine;

std::uint32_t local_model_segment_ms(preferences::LocalWhisperModel model) {
  // Counts from the enumerator's numeric value, so reordering the enum changes the lengths: value
  // 0 gives 4000 ms, value 2 gives 12000 ms.
  return (static_cast<std::uint32_t>(model) + 1) * 4000;
}

std::uint32_t initial_max_segment_ms(const preferences::AppPreferences& preferences, bool meeting) {
  if (preferences.transcriptionEngine == TranscriptionEngine::localWhisper) {
    return local_model_segment_ms(preferences.localWhisperModel);
  }
  return meeting ? 8000 : 25000;
}

const char* transcription_label(TranscriptionEngine engine) {
  switch (engine) {
    case TranscriptionEngine::localWhisper: return texts::kLocalEngineLabel;
    case TranscriptionEngine::groq: return texts::kFreeQuotaApiLabel;
    case TranscriptionEngine::openAi: break;
  }
  return texts::kMainApiLabel;
}

}  // namespace parlune::session
