// What a session makes of its speech-to-text engine: the segmenter's longest
// segment and the label each final transcript carries.
#pragma once

#include <cstdint>

#include "preferences/app_preferences_record.h"

namespace parlune::session {

// The segmenter's longest segment: by local model size, else by mode.
std::uint32_t initial_max_segment_ms(const preferences::AppPreferences& preferences, bool meeting);
std::uint32_t local_model_segment_ms(preferences::LocalWhisperModel model);

// "Lokal", "API kuota gratis" or "API utama".
const char* transcription_label(preferences::TranscriptionEngine engine);

}  // namespace parlune::session
