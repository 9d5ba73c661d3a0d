// Removing a local model's file, refused while a session or a download runs.
#pragma once

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "local_stt/model_downloads.h"

namespace parlune::local_stt {

// Deletes the model file and its partial file (an absent one counts as
// deleted) and announces the change.
Result<void, lib::AppError> delete_local_model(lib::AppHandle& app, LocalModelDownloads& downloads,
                                               app_session::AppSessionState& session, LocalWhisperModel model);

}  // namespace parlune::local_stt
