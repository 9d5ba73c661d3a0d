#include "local_stt/model_deletion.h"

#include <spdlog/spdlog.h>

#include <system_error>

#include "local_stt/local_model_texts.h"
#include "local_stt/model_paths.h"

namespace parlune::local_stt {

namespace {

Result<void, lib::AppError> remove_if_present(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);  // an absent file is no error here
  if (error) return unexpected(local_model_error(error.message()));
  return {};
}

}  // namespace

Result<void, lib::AppError> delete_local_model(lib::AppHandle& app, LocalModelDownloads& downloads,
                                               app_session::AppSessionState& session, LocalWhisperModel model) {
  // The settings lock first, as every saver takes it; the session slot only
  // briefly; the downloads lock to the end, which no running download holds.
  std::lock_guard settings(session.preferences_lock);
  if (session.active_session_id.lock()->has_value()) return unexpected(local_model_error(texts::kDeleteDuringSession));
  std::lock_guard lock(downloads.mutex);
  if (downloads.active) {
    return unexpected(local_model_error(texts::kDeleteDuringDownload));
  }
  auto path = local_model_path(app, model);
  if (!path) return unexpected(std::move(path.error()));
  if (auto removed = remove_if_present(*path); !removed) return removed;
  if (auto removed = remove_if_present(partial_model_path(*path)); !removed) return removed;
  // The file is gone either way: a page that misses the event refreshes later.
  if (auto emitted = app.emit(kLocalModelsChanged, nullptr); !emitted) {
    spdlog::warn("Local model deleted, but the change could not be announced error={}", emitted.error());
  }
  return {};
}

}  // namespace parlune::local_stt
