// Speech to text through the managed service: the segment's WAV bytes as the
// raw body of one POST /v1/ai/transcriptions, the reply's text through the
// shared transcript filter. Never retried.
#pragma once

#include <memory>

#include "account/managed/readiness.h"
#include "ai/traits/transcription_provider.h"

namespace parlune::account {

inline constexpr std::size_t kMaxTranscriptionReplyBytes = 256000;

class ManagedTranscriptionProvider final : public ai::TranscriptionProvider {
 public:
  explicit ManagedTranscriptionProvider(std::shared_ptr<const ManagedContext> context) : context_(std::move(context)) {}

  // The engine enum has no managed value; the managed service reports as openAi.
  ai::TranscriptionEngine engine() const override { return ai::TranscriptionEngine::openAi; }
  Result<ai::TranscriptionResult, ai::ProviderError> transcribe(ai::TranscriptionRequest request,
                                                                rt::CancellationToken token) const override;

 private:
  std::shared_ptr<const ManagedContext> context_;
};

}  // namespace parlune::account
