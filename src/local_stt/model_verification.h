// The check a model file passes before every load: its exact size, then its
// SHA-256 digest. A truncated file with a valid header would load and then
// bring the process down inside the decoder.
#pragma once

#include <filesystem>

#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "local_stt/model_catalog.h"

namespace parlune::local_stt {

// Blocking: reads the whole file, 64 KiB at a time.
Result<void, ai::ProviderError> verify_model_file(const std::filesystem::path& path, LocalWhisperModel model);

}  // namespace parlune::local_stt
