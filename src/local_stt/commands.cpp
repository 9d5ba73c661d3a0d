/*
 * Binds the four model commands to their handlers by the names the page calls.
 */
#include "local_stt/commands.h"

#include "local_stt/model_deletion.h"
#include "local_stt/model_downloads.h"
#include "local_stt/model_status.h"

namespace parlune::local_stt {

void register_local_model_commands(lib::CommandRegistry& commands) {
  // The descriptors after the handler supply its parameters in the same order: the app handle
  // first, then the shared downloads state.
  commands.add(
      "local_models_status",
      [](lib::AppHandle& app, LocalModelDownloads& downloads) { return local_models_status(app, downloads); },
      lib::app_handle, lib::state<LocalModelDownloads>);
  commands.add("download_local_model", download_local_model, lib::app_handle, lib::state<LocalModelDownloads>,
               lib::arg<LocalWhisperModel>("model"));
  commands.add(
      "cancel_local_model_download",
      [](LocalModelDownloads& downloads) -> Result<void, lib::AppError> {
        // The adapter gives the command a result type and reports success whatever the downloads
        // state was.
        cancel_model_download(downloads);
        return {};
      },
      lib::state<LocalModelDownloads>);
  // Deletion also takes the session state, because it refuses to run during a live session.
  commands.add("delete_local_model", delete_local_model, lib::app_handle, lib::state<LocalModelDownloads>,
               lib::state<app_session::AppSessionState>, lib::arg<LocalWhisperModel>("model"));
}

}  // namespace parlune::local_stt
