// The close guard's question to the settings page and the program's orderly
// shutdown, which runs once whoever asks for it.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "lifecycle/close_guard.h"
#include "platform/page_call.h"

namespace parlune::lifecycle {

inline constexpr std::chrono::seconds kSessionPersistLimit{4};
// How long the shutdown waits for a cancelled model download to end.
inline constexpr std::chrono::milliseconds kDownloadStopLimit{2000};

// The work of the subsystems that the shutdown stops, cancels and persists, in
// the order the shutdown runs it. Each subsystem adds its part in
// shutdown_steps().
struct ShutdownSteps {
  std::vector<std::function<void()>> stops;                      // at once, on the calling thread
  std::vector<std::function<void()>> cancellations;              // in order, in the cleanup task
  std::function<Result<void, lib::AppError>()> persist_session;  // within kSessionPersistLimit
};

// The steps of the subsystems this program runs.
ShutdownSteps shutdown_steps(lib::AppHandle& app);

// True when an exit must wait for the settings page: it then has been shown
// and asked with "review-close" (once while the question is open).
bool close_guard_holds(lib::AppHandle& app);

// Starts the shutdown once and returns at once.
void begin_shutdown(lib::AppHandle& app);
void begin_shutdown(lib::AppHandle& app, ShutdownSteps steps);

// The cleanup task: cancellations, the bounded persist, every window destroyed,
// exit with code 0.
void shutdown_cleanup(lib::AppHandle& app, const ShutdownSteps& steps);

Result<void, lib::AppError> resolve_close_request(bool leave, const platform::CallingWindow& window,
                                                  lib::AppHandle& app, CloseGuard& guard);
// The close guard first, then the shutdown.
Result<void, lib::AppError> app_exit(lib::AppHandle& app);

// `resolve_close_request` and `app_exit`.
void register_shutdown_commands(lib::CommandRegistry& commands);

}  // namespace parlune::lifecycle
