// The live session's start and control: the bodies of its commands, the two
// operations the shortcuts share with them, the finalisation of a session that
// ended by itself, and the persisting of the running session at exit.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "engines/session_engines.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "profile/saved_profile.h"
#include "session/metrics/session_metrics_record.h"

namespace parlune::ipc {

inline constexpr std::size_t kCorrectionMaxBytes = 16000;
inline constexpr std::size_t kSteerMaxBytes = 1200;
inline constexpr std::uint32_t kResumeQueuedMs = 16000;

// The test seams of a start; the program uses the defaults.
struct SessionStartOptions {
  std::chrono::milliseconds capture_start_limit = std::chrono::seconds(15);
};

Result<std::string, lib::AppError> start_session(const std::string& profile_id, std::optional<bool> consent_accepted,
                                                 lib::AppHandle& app, app_session::AppSessionState& state,
                                                 const SessionStartOptions& options = {});

Result<void, lib::AppError> stop_session(app_session::AppSessionState& state, const db::DbRepo& db);
Result<void, lib::AppError> finish_meeting(lib::AppHandle& app, app_session::AppSessionState& state,
                                           const db::DbRepo& db);
Result<void, lib::AppError> set_session_paused(bool paused, app_session::AppSessionState& state);
Result<void, lib::AppError> correct_last_transcript(std::uint32_t turn_seq, const std::string& text,
                                                    app_session::AppSessionState& state);
Result<void, lib::AppError> steer_answer(const std::string& direction, std::optional<std::uint32_t> expected_turn,
                                         lib::AppHandle& app, app_session::AppSessionState& state,
                                         const db::DbRepo& db);
session::SessionMetrics get_session_metrics(app_session::AppSessionState& state);
void attach_events(lib::AppHandle& app, app_session::AppSessionState& state);
Result<void, lib::AppError> request_force_answer(app_session::AppSessionState& state);
Result<void, lib::AppError> request_cancel_generation(app_session::AppSessionState& state);

// Waits for the session's stop and its generation task's end, then closes its
// row and empties the slots, unless a stop or a newer session came first.
void finalize_session_task(std::string session_id, rt::CancellationToken stop_token,
                           rt::CancellationToken finished_token, std::shared_ptr<app_session::AppSessionState> state,
                           std::shared_ptr<const db::DbRepo> db);

// The shutdown's step: stops the running session and writes its end.
Result<void, lib::AppError> persist_session_at_exit(app_session::AppSessionState& state, const db::DbRepo& db);

}  // namespace parlune::ipc
