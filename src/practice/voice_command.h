// practice_voice: the interviewer's spoken question as one WAV file.
#pragma once

#include <chrono>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/command_registry.h"
#include "platform/page_call.h"
#include "practice/practice_ai_context.h"

namespace parlune::practice {

// The longest wait for one question; after it the call ends with a timeout error.
inline constexpr std::chrono::seconds kVoiceLimit{10};

// Waits until the audio is ready, the job is cancelled or the limit has passed. While the managed
// service is in use the answer is "unavailable", whatever the question.
Result<platform::BinaryResult, lib::AppError> practice_voice(const platform::CallingWindow& window,
                                                             const std::string& language, const std::string& question,
                                                             const PracticeAiContext& context,
                                                             std::chrono::steady_clock::duration limit = kVoiceLimit);

// The page sends the language and the question; the context is built from the application handle.
void register_practice_voice_command(lib::CommandRegistry& commands);

}  // namespace parlune::practice
