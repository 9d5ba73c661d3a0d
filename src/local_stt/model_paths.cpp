/*
 * Builds the paths of a model's final and partial files, and the error that local model operations
 * report.
 */
#include "local_stt/model_paths.h"

namespace parlune::local_stt {

lib::AppError local_model_error(std::string message) {
  return lib::detailed_error(lib::ErrorKind::LocalModel, "error.internal", std::move(message));
}

Result<std::filesystem::path, lib::AppError> local_model_path(const lib::AppHandle& app, LocalWhisperModel model) {
  auto folder = app.app_data_folder();
  if (!folder) return unexpected(local_model_error(std::move(folder.error())));
  return *folder / "models" / model_catalog()->file(model).file_name;
}

std::filesystem::path partial_model_path(const std::filesystem::path& model_path) {
  std::filesystem::path partial = model_path;
  // Only the last extension is replaced: "a.bin" becomes "a.bin.part", in the same folder, so the
  // final rename stays within it.
  partial.replace_extension(".bin.part");
  return partial;
}

}  // namespace parlune::local_stt
