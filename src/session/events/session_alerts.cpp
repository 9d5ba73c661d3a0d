/*
 * Sends session events through the app handle, with alerts and error reports built on the same
 * emit.
 */
#include "session/events/session_alerts.h"

#include <string>

namespace parlune::session {

Result<void, std::string> emit_copilot_event(lib::AppHandle& app, const CopilotEvent& event) {
  return app.emit(kCopilotEvent, copilot_event_json(event));
}

void emit_system_alert(lib::AppHandle& app, std::string_view message) {
  (void)emit_copilot_event(app, events::SystemAlert{AlertLevel::error, SystemAlertCode::generic, std::string(message)});
}

void report_session_error(const lib::AppError& error, const rt::CancellationToken& session, lib::AppHandle* app) {
  // The alert has to come before the cancel, which would make this check suppress it. A null app
  // skips only the alert.
  if (!session.is_cancelled() && app) emit_system_alert(*app, lib::app_error_text(error));
  session.cancel();
}

}  // namespace parlune::session
