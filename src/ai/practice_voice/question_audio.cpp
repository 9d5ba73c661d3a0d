/*
 * Produces the spoken question as WAV bytes, trying Groq first and the realtime session second.
 * synthesize_question_audio holds both attempts to one absolute deadline, so time spent on the
 * first is gone for the second. groq_question_audio returns a received file as it is, while
 * pcm_to_wav puts a header before the raw samples that the realtime session collects.
 */
#include "ai/practice_voice/question_audio.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "ai/practice_voice/realtime_audio.h"
#include "base/unicode_text.h"
#include "json/writer.h"

namespace parlune::ai::practice_voice {
namespace {

// Lowest byte first, as RIFF requires, whatever the byte order of the machine: 48,000 (0xBB80) is
// stored as 80 BB 00 00.
void put_u32(Wav& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put_u16(Wav& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
// The array type admits four-letter literals only; their terminating zero is not copied.
void put_text(Wav& out, std::size_t at, const char (&text)[5]) { std::memcpy(out.data() + at, text, 4); }

bool is_wav(const std::string& body) {
  // The size test comes first, so both comparisons stay inside the body. 45 bytes are a 44-byte
  // header and at least one byte of sound.
  return body.size() >= kMinGroqSpeechBytes && body.compare(0, 4, "RIFF") == 0 && body.compare(8, 4, "WAVE") == 0;
}

}  // namespace

ProviderError voice_unavailable() { return ProviderError::bad_response("Interviewer voice is unavailable"); }

Result<Wav, ProviderError> pcm_to_wav(std::string_view pcm) {
  // A 16-bit sample takes two bytes, so an odd length means a cut sample. The upper limit also
  // keeps n + 36 within 32 bits.
  if (pcm.empty() || pcm.size() % 2 != 0 || pcm.size() > kMaxPcmBytes) return unexpected(voice_unavailable());
  const auto n = static_cast<std::uint32_t>(pcm.size());
  Wav out(pcm.size() + 44);
  put_text(out, 0, "RIFF");
  // The RIFF size leaves out its own 8 bytes: one second of sound is 48,000 bytes, giving 48,036
  // here and a file of 48,044.
  put_u32(out, 4, n + 36);
  put_text(out, 8, "WAVE");
  put_text(out, 12, "fmt ");
  put_u32(out, 16, 16);
  put_u16(out, 20, 1);
  put_u16(out, 22, 1);
  put_u32(out, 24, 24'000);
  // Bytes per second: 24,000 samples of 2 bytes. Rate, byte rate, block size and bit depth must
  // change together, along with the format session_update asks for.
  put_u32(out, 28, 48'000);
  put_u16(out, 32, 2);
  put_u16(out, 34, 16);
  put_text(out, 36, "data");
  put_u32(out, 40, n);
  std::memcpy(out.data() + 44, pcm.data(), pcm.size());
  return out;
}

std::optional<Wav> groq_question_audio(const net::HttpClient& http, const secrets::ProviderCredentials& credentials,
                                       std::string_view question, std::chrono::milliseconds limit,
                                       const rt::CancellationToken& token) {
  auto authorization = credentials.provider_authorization(true);
  auto origin = credentials.provider_base_url(true);
  // A limit of zero or less means the deadline has passed, so no request is sent.
  if (!authorization || !origin || limit <= std::chrono::milliseconds::zero()) return std::nullopt;
  std::string url = origin->text;
  while (!url.empty() && url.back() == '/') url.pop_back();
  net::Request request;
  request.method = net::Method::Post;
  request.url = url + "/v1/audio/speech";
  request.headers.add("Authorization", *authorization);
  request.headers.add("Content-Type", "application/json");
  request.body = json::write(nlohmann::ordered_json{{"model", "canopylabs/orpheus-v1-english"},
                                                    {"input", question},
                                                    {"voice", "hannah"},
                                                    {"response_format", "wav"}});
  request.timeouts.total = limit;
  std::string body;
  bool too_large = false;
  net::StreamHandler handler{
      [](const net::ResponseHead& head) { return head.status < 400; },
      [&](std::string_view piece) {
        // Checked before appending, so body stays within the limit.
        if (body.size() + piece.size() > kMaxGroqSpeechBytes) {
          too_large = true;
          return false;
        }
        body.append(piece);
        return true;
      },
  };
  auto head = http.stream(request, handler, token);
  // The handler lets 3xx answers through, so the status is narrowed to 2xx here.
  if (!head || too_large || head->status < 200 || head->status >= 300 || !is_wav(body)) return std::nullopt;
  return Wav(body.begin(), body.end());
}

Result<Wav, ProviderError> synthesize_question_audio(const net::HttpClient& http,
                                                     const secrets::ProviderCredentials& credentials,
                                                     std::string_view language, std::string_view question,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     const rt::CancellationToken& token) {
  if (language == "en" && base::count_chars(question) <= kMaxGroqQuestionChars) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // An empty result hides its cause, which is why the token is checked again below before the
    // second attempt starts.
    if (auto wav = groq_question_audio(http, credentials, question, left, token)) return std::move(*wav);
  }
  if (token.is_cancelled()) return unexpected(ProviderError::cancelled());
  return realtime_question_audio(credentials, language, question, deadline, token);
}

}  // namespace parlune::ai::practice_voice
