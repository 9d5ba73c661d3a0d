// The interviewer's question read by an OpenAI realtime session: one response
// of 24 kHz PCM over a WebSocket, wrapped as a WAV file.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "ai/practice_voice/question_audio.h"

namespace parlune::ai::practice_voice {

inline constexpr std::string_view kRealtimeTarget = "/v1/realtime?model=gpt-realtime-2.1-mini";
inline constexpr std::size_t kMaxAudioDeltaChars = 4'194'304;

// The reading instruction of the one response: the question as a JSON string.
std::string reading_instruction(std::string_view language, std::string_view question);

// Needs the stored OpenAI key (Unauthorized without it); every other failure
// is voice_unavailable, the deadline Timeout and the token Cancelled.
Result<Wav, ProviderError> realtime_question_audio(const secrets::ProviderCredentials& credentials,
                                                   std::string_view language, std::string_view question,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   const rt::CancellationToken& token);

}  // namespace parlune::ai::practice_voice
