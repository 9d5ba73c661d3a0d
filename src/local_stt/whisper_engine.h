// A loaded local Whisper model: the whisper.cpp context and its one decoding
// state, used by one transcription at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "local_stt/model_catalog.h"

struct whisper_context;
struct whisper_state;

namespace parlune::local_stt {

class LocalWhisperEngine {
 public:
  LocalWhisperEngine(whisper_context* context, whisper_state* state) : context_(context), state_(state) {}
  ~LocalWhisperEngine();
  LocalWhisperEngine(const LocalWhisperEngine&) = delete;
  LocalWhisperEngine& operator=(const LocalWhisperEngine&) = delete;

  // Runs `decode` with the engine to itself, waiting for an earlier one to end.
  // A decode that throws leaves the engine refusing all further work.
  Result<void, ai::ProviderError> with_state(const std::function<void(whisper_context*, whisper_state*)>& decode);

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  whisper_context* context_;
  whisper_state* state_;
};

// Refuses a processor without the needed instructions before touching the
// file; then verifies the file (size and SHA-256) and loads it, on the
// blocking pool. Every load reads and checks the file anew.
Result<std::shared_ptr<LocalWhisperEngine>, ai::ProviderError> load_local_engine(const std::filesystem::path& path,
                                                                                 LocalWhisperModel model);

}  // namespace parlune::local_stt
