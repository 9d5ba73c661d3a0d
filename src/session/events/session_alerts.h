// Sending "copilot-event" from the session, and the two shared ways of telling
// the user that something went wrong. Every emit ignores its failure.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"
#include "session/events/copilot_event.h"

namespace parlune::session {

// The emit's failure text, for the few callers that log it.
Result<void, std::string> emit_copilot_event(lib::AppHandle& app, const CopilotEvent& event);

// systemAlert {"error", "generic", message}.
void emit_system_alert(lib::AppHandle& app, std::string_view message);

// A session part ended with `error`: unless the session is already stopping,
// the error's text goes out as an alert; the session is cancelled either way.
void report_session_error(const lib::AppError& error, const rt::CancellationToken& session, lib::AppHandle* app);

}  // namespace parlune::session
