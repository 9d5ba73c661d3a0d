/*
 * Works out each model's state afresh from the file sizes on disk and the shared download slot. No
 * digest is computed here.
 */
#include "local_stt/model_status.h"

#include <algorithm>
#include <system_error>

#include "local_stt/cpu_support.h"
#include "local_stt/model_paths.h"

namespace parlune::local_stt {

namespace {

// Empty when the length cannot be read, a missing file included.
std::optional<std::uintmax_t> file_length(const std::filesystem::path& path) {
  std::error_code error;
  const auto length = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return length;
}

}  // namespace

Result<std::vector<LocalModelStatus>, lib::AppError> local_models_status(const lib::AppHandle& app,
                                                                         LocalModelDownloads& downloads) {
  const auto catalog = model_catalog();
  std::vector<LocalModelStatus> statuses;
  for (const LocalWhisperModel model : kLocalWhisperModels) {
    auto path = local_model_path(app, model);
    if (!path) return unexpected(std::move(path.error()));
    const std::uint32_t size = catalog->file(model).size_bytes;
    // An empty length never equals a number, so a missing file counts as not installed.
    const bool installed = file_length(*path) == size;
    bool downloading = false;
    {
      // Locked only for this look, not during the file system calls.
      std::lock_guard lock(downloads.mutex);
      downloading = downloads.active && downloads.active->model == model;
    }
    // With a size of 1,000, a partial file of 400 gives 400, one of 1,500 gives 1,000, and none
    // gives 0.
    const std::uint32_t present = installed ? size
                                            : static_cast<std::uint32_t>(std::min<std::uintmax_t>(
                                                  file_length(partial_model_path(*path)).value_or(0), size));
    statuses.push_back(LocalModelStatus{model, installed, check_local_engine_cpu(), size, downloading, present});
  }
  return statuses;
}

}  // namespace parlune::local_stt
