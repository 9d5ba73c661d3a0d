// Where the local model files live: the "models" folder of the application
// data folder, a download growing beside its final name as ".bin.part".
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "local_stt/model_catalog.h"

namespace parlune::local_stt {

// LocalModel / "error.internal" with the message as details.
lib::AppError local_model_error(std::string message);

// The model's file in the models folder; a LocalModel error when the
// application data folder cannot be resolved.
Result<std::filesystem::path, lib::AppError> local_model_path(const lib::AppHandle& app, LocalWhisperModel model);

// The same path with the extension "bin.part" in place of "bin".
std::filesystem::path partial_model_path(const std::filesystem::path& model_path);

}  // namespace parlune::local_stt
