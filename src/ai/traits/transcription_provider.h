// The one interface every speech-to-text engine sits behind: the cloud client,
// local Whisper and the managed service. A call takes one speech segment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/errors/provider_error.h"
#include "ai/traits/transcription_engine_record.h"
#include "audio/capture_kind.h"
#include "base/result.h"
#include "rt/cancellation_token.h"

namespace parlune::ai {

struct TranscriptionRequest {
  std::vector<std::string> glossary_terms{};               // domain terms to recognise
  std::optional<std::string> language{};                   // e.g. "id"; none: the engine detects it
  std::optional<std::string> context{};                    // describes the conversation; only the cloud prompt uses it
  std::shared_ptr<const std::vector<std::uint8_t>> wav{};  // 16-bit PCM mono 16 kHz WAV, shared, not copied
  std::uint32_t duration_ms = 0;                           // speech length, for the transcript filter
  audio::CaptureKind source = audio::CaptureKind::Loopback;
};

struct TranscriptionResult {
  std::string text;                     // after the transcript filter; empty when dropped or silent
  std::optional<float> no_speech_prob;  // highest over a cloud answer's segments
  std::optional<float> avg_logprob;     // mean over a cloud answer's segments
  audio::CaptureKind source = audio::CaptureKind::Loopback;
  TranscriptionEngine engine = TranscriptionEngine::openAi;

  bool operator==(const TranscriptionResult&) const = default;
};

// Receives the whole interim transcript so far; called from the provider's
// thread, so it must be thread-safe and must not block.
using PartialTranscriptSink = std::function<void(std::string)>;

// Shared by reference counting; calls may overlap. Each call blocks its caller
// until the text is there, the call fails, or the token fires (Cancelled).
class TranscriptionProvider {
 public:
  virtual ~TranscriptionProvider() = default;

  virtual TranscriptionEngine engine() const = 0;

  virtual Result<TranscriptionResult, ProviderError> transcribe(TranscriptionRequest request,
                                                                rt::CancellationToken token) const = 0;

  // Engines that can stream report interim text through the sink; the others
  // keep this default, which never calls it.
  virtual Result<TranscriptionResult, ProviderError> transcribe_with_partials(TranscriptionRequest request,
                                                                              rt::CancellationToken token,
                                                                              PartialTranscriptSink sink) const {
    (void)sink;
    return transcribe(std::move(request), std::move(token));
  }
};

}  // namespace parlune::ai
