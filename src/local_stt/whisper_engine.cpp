/*
 * Loads a verified model into whisper.cpp and guards its use. load_local_engine checks the
 * processor, routes the library's logs, then verifies and loads on the blocking pool. The
 * resulting engine owns context and state, and with_state lends them to one caller at a time.
 */
#include "local_stt/whisper_engine.h"

#include <spdlog/spdlog.h>
#include <whisper.h>

#include <exception>
#include <string>

#include "local_stt/cpu_support.h"
#include "local_stt/local_model_texts.h"
#include "local_stt/model_verification.h"
#include "rt/task_pool.h"

namespace parlune::local_stt {

namespace {

spdlog::level::level_enum our_level(ggml_log_level level) {
  switch (level) {
    case GGML_LOG_LEVEL_ERROR: return spdlog::level::err;
    case GGML_LOG_LEVEL_WARN: return spdlog::level::warn;
    case GGML_LOG_LEVEL_INFO: return spdlog::level::info;
    default: return spdlog::level::debug;
  }
}

// The libraries write lines in pieces (a continuation carries the level of
// the piece that began its line); each whole line goes to our log once.
void forward_library_log(ggml_log_level level, const char* text, void*) {
  // One buffer per thread, so pieces written by parallel threads do not mix.
  thread_local std::string line;
  thread_local spdlog::level::level_enum line_level = spdlog::level::debug;
  if (line.empty() && level != GGML_LOG_LEVEL_CONT) line_level = our_level(level);
  line.append(text == nullptr ? "" : text);
  // "ab" as a warning, then "c\nd" as a continuation, logs "abc" as a warning and keeps "d" until
  // its newline comes. Empty lines are dropped.
  for (auto end = line.find('\n'); end != std::string::npos; end = line.find('\n')) {
    if (end > 0) spdlog::log(line_level, "whisper: {}", std::string_view(line).substr(0, end));
    line.erase(0, end + 1);
  }
}

void route_library_logs() {
  static std::once_flag once;
  std::call_once(once, [] { whisper_log_set(forward_library_log, nullptr); });
}

Result<std::shared_ptr<LocalWhisperEngine>, ai::ProviderError> load_local_engine_blocking(
    const std::filesystem::path& path, LocalWhisperModel model) {
  if (auto verified = verify_model_file(path, model); !verified) return unexpected(std::move(verified.error()));
  whisper_context_params params = whisper_context_default_params();
  // whisper.cpp turns both on by default; only the CPU back end is built in.
  params.use_gpu = false;
  params.flash_attn = false;
  params.gpu_device = 0;
  params.dtw_token_timestamps = false;
  // Loaded without a built-in state, since the engine creates and owns its own below.
  whisper_context* context = whisper_init_from_file_with_params_no_state(path.c_str(), params);
  if (context == nullptr) {
    return unexpected(ai::ProviderError::bad_response("whisper.cpp could not load the model file"));
  }
  whisper_state* state = whisper_init_state(context);
  if (state == nullptr) {
    // No engine exists yet to free the context.
    whisper_free(context);
    return unexpected(ai::ProviderError::bad_response("whisper.cpp could not create a decoding state"));
  }
  return std::make_shared<LocalWhisperEngine>(context, state);
}

}  // namespace

LocalWhisperEngine::~LocalWhisperEngine() {
  // The state was created from the context, so it goes first.
  whisper_free_state(state_);
  whisper_free(context_);
}

Result<void, ai::ProviderError> LocalWhisperEngine::with_state(
    const std::function<void(whisper_context*, whisper_state*)>& decode) {
  std::lock_guard lock(mutex_);
  // Read under the lock, so a caller that waited behind a failing decode is refused too.
  if (poisoned_) return unexpected(ai::ProviderError::bad_response(texts::kEngineStopped));
  try {
    decode(context_, state_);
  } catch (...) {
    // A decode cut short may leave the state half changed; the exception still reaches the caller.
    poisoned_ = true;
    throw;
  }
  return {};
}

Result<std::shared_ptr<LocalWhisperEngine>, ai::ProviderError> load_local_engine(const std::filesystem::path& path,
                                                                                 LocalWhisperModel model) {
  if (!check_local_engine_cpu()) {
    return unexpected(ai::ProviderError::bad_response(texts::kCpuUnsupported));
  }
  route_library_logs();
  // The outer result tells whether the pool ran the work, the inner one whether the load
  // succeeded.
  auto loaded = rt::try_run_blocking([&] { return load_local_engine_blocking(path, model); });
  if (!loaded) return unexpected(ai::ProviderError::bad_response(loaded.error().message));
  return std::move(*loaded);
}

}  // namespace parlune::local_stt
