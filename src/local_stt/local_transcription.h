// Speech-to-text on this computer: one segment at a time through a loaded
// local Whisper engine, greedy and without timestamps, on a blocking worker.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/traits/transcription_provider.h"
#include "local_stt/whisper_engine.h"

namespace parlune::local_stt {

class LocalTranscriptionProvider final : public ai::TranscriptionProvider {
 public:
  explicit LocalTranscriptionProvider(std::shared_ptr<LocalWhisperEngine> engine) : engine_(std::move(engine)) {}

  ai::TranscriptionEngine engine() const override { return ai::TranscriptionEngine::localWhisper; }
  // Returns Cancelled as soon as the token fires; the decode then stops at its
  // next abort check and frees the engine.
  Result<ai::TranscriptionResult, ai::ProviderError> transcribe(ai::TranscriptionRequest request,
                                                                rt::CancellationToken token) const override;

 private:
  std::shared_ptr<LocalWhisperEngine> engine_;
};

// Decoding threads for this many logical processors (0: unknown): one left
// free, at most 4.
int decode_threads(unsigned logical_processors);

}  // namespace parlune::local_stt
