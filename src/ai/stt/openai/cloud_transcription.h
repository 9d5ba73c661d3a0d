// The speech-to-text client of the OpenAI-compatible audio API (OpenAI, or Groq
// under "/openai"): one WAV segment as a multipart form, the text back, streamed
// through the partial-transcript sink where the model allows it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ai/traits/provider_access.h"
#include "ai/traits/transcription_provider.h"
#include "net/http_client.h"
#include "secrets/provider_id_record.h"

namespace parlune::ai::stt {

// The largest answer read whole, as large as a streamed one may grow.
inline constexpr std::size_t kMaxTranscriptionBodyBytes = 2'097'152;

class CloudTranscriptionProvider final : public TranscriptionProvider {
 public:
  // The HTTP client gives each exchange 15 seconds in all.
  CloudTranscriptionProvider(ProviderAccess access, std::string model, secrets::ProviderId provider);
  CloudTranscriptionProvider(ProviderAccess access, std::string model, secrets::ProviderId provider,
                             std::shared_ptr<const net::HttpClient> http_client);

  TranscriptionEngine engine() const override;
  Result<TranscriptionResult, ProviderError> transcribe(TranscriptionRequest request,
                                                        rt::CancellationToken token) const override;
  // Streams only with OpenAI's streaming models.
  Result<TranscriptionResult, ProviderError> transcribe_with_partials(TranscriptionRequest request,
                                                                      rt::CancellationToken token,
                                                                      PartialTranscriptSink sink) const override;

  bool supports_streaming() const;

 private:
  Result<TranscriptionResult, ProviderError> cloud_transcribe(const TranscriptionRequest& request,
                                                              const rt::CancellationToken& token,
                                                              const PartialTranscriptSink* sink) const;

  ProviderAccess access_;
  std::string model_;
  secrets::ProviderId provider_;
  std::shared_ptr<const net::HttpClient> http_client_;
};

}  // namespace parlune::ai::stt
