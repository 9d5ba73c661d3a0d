// The screen-solve request: throttled to one at a time and one per 1.5 s, it
// checks the key and the running session, captures and encodes the monitor,
// builds the system prompt and hands it all to the session, whose answer
// streams under the returned request id.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/clock.h"

namespace parlune::ipc {

inline constexpr std::chrono::milliseconds kScreenSolveInterval{1500};

// Uses the registered credentials and screen. Every failure frees the
// in-flight flag; a request that failed after the throttle still counts for
// the interval.
Result<std::string, lib::AppError> request_screen_solve(lib::AppHandle& app, app_session::AppSessionState& state,
                                                        const db::DbRepo& db, std::optional<std::uint32_t> monitor,
                                                        const rt::Clock& clock = rt::steady_clock());

// The system prompt for the configuration's languages and translation setting.
std::string screen_solve_system_prompt(const assistant::AssistantConfig& config);

}  // namespace parlune::ipc
