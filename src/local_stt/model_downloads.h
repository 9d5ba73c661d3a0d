// Downloading a local model file: one download at a time, written to a
// ".bin.part" file with progress events, checked for size and SHA-256, then
// renamed into place. The shared state knows the running download.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "local_stt/model_catalog.h"
#include "rt/cancellation_token.h"

namespace parlune::local_stt {

inline constexpr std::string_view kLocalModelsChanged = "local-models-changed";
inline constexpr std::string_view kLocalModelProgress = "local-model-progress";

struct ActiveDownload {
  LocalWhisperModel model;
  rt::CancellationToken token;
};

// Application-wide. Held only to start and end a download, never while one runs.
struct LocalModelDownloads {
  std::mutex mutex;
  std::optional<ActiveDownload> active;
};

// Downloads and installs the model's file; returns when the download has
// ended. Refused at once while another download runs.
Result<void, lib::AppError> download_local_model(lib::AppHandle& app, LocalModelDownloads& downloads,
                                                 LocalWhisperModel model);

// Fires the running download's token, if there is one; the download itself
// clears its entry when it ends.
void cancel_model_download(LocalModelDownloads& downloads);

}  // namespace parlune::local_stt
