// The interviewer's spoken question: Groq's speech endpoint for a short
// English question, else the OpenAI realtime session; one WAV file back.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "net/http_client.h"
#include "rt/cancellation_token.h"
#include "secrets/provider_credentials.h"

namespace parlune::ai::practice_voice {

inline constexpr std::size_t kMaxGroqSpeechBytes = 2'097'152;
inline constexpr std::size_t kMinGroqSpeechBytes = 45;
inline constexpr std::size_t kMaxGroqQuestionChars = 200;
inline constexpr std::size_t kMaxPcmBytes = 2'097'152;

using Wav = std::vector<std::uint8_t>;

// BadResponse "Interviewer voice is unavailable".
ProviderError voice_unavailable();

// 16-bit mono PCM at 24 kHz behind a 44-byte header; empty or odd input is refused.
Result<Wav, ProviderError> pcm_to_wav(std::string_view pcm);

// The Groq attempt: the WAV as Groq sent it, or nothing when the attempt
// failed for any reason. `limit` bounds the request in all.
std::optional<Wav> groq_question_audio(const net::HttpClient& http, const secrets::ProviderCredentials& credentials,
                                       std::string_view question, std::chrono::milliseconds limit,
                                       const rt::CancellationToken& token);

// Groq where it applies, then the realtime session.
Result<Wav, ProviderError> synthesize_question_audio(const net::HttpClient& http,
                                                     const secrets::ProviderCredentials& credentials,
                                                     std::string_view language, std::string_view question,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     const rt::CancellationToken& token);

}  // namespace parlune::ai::practice_voice
