// teleprompter_voice_follow and teleprompter_voice_stop: the overlay's reader
// heard through the microphone, each recognised window's text streamed to it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ai/errors/provider_error.h"
#include "ai/traits/transcription_provider.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/audio_devices.h"
#include "platform/page_call.h"
#include "preferences/app_preferences_record.h"

namespace parlune::teleprompter_voice {

inline constexpr std::uint32_t kWindowDurationMs = 2'500;

using EngineLoader = std::function<Result<std::shared_ptr<const ai::TranscriptionProvider>, ai::ProviderError>(
    const std::filesystem::path& path, preferences::LocalWhisperModel model)>;

// The local Whisper engine from the model's file, the processor checked first.
EngineLoader local_engine_loader();

struct VoiceFollowParts {
  std::shared_ptr<platform::AudioHost> audio;
  EngineLoader engine = local_engine_loader();
};

// Answers once the job has ended: nothing when stopped, else its error.
Result<void, lib::AppError> teleprompter_voice_follow(const platform::CallingWindow& window, const std::string& id,
                                                      const platform::PageChannel& events, lib::AppHandle& app,
                                                      const VoiceFollowParts& parts);

// Stops the named job, only for the overlay and a UUID; never fails.
void teleprompter_voice_stop(const platform::CallingWindow& window, const std::string& id, lib::AppHandle& app);

void register_voice_follow_commands(lib::CommandRegistry& commands);

}  // namespace parlune::teleprompter_voice
