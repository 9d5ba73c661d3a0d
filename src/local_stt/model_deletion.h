// Removing a local model's file, refused while a session or a download runs.
#pragma once

#include <mutex>

#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/result.h"
#include "local_stt/model_downloads.h"

namespace parlune::local_stt {

// What model deletion needs of the live-session state, which provides it: the
// settings lock that serialises settings saves and model deletion, and whether
// a session is running (its id read under that slot's own lock, released at once).
class LiveSessionGate {
 public:
  virtual ~LiveSessionGate() = default;
  virtual std::mutex& settings_lock() = 0;
  virtual bool session_running() = 0;
};

// Deletes the model file and its partial file (an absent one counts as
// deleted) and announces the change.
Result<void, lib::AppError> delete_local_model(lib::AppHandle& app, LocalModelDownloads& downloads,
                                               LiveSessionGate& session, LocalWhisperModel model);

}  // namespace parlune::local_stt
