/*
 * Logs the details of an exception that escaped a session task, but reports only a general
 * internal error together with the session's stop token.
 */
#include "session/runtime/session_thread.h"

#include <spdlog/spdlog.h>

#include "lib/error_conversions.h"
#include "session/events/session_alerts.h"

namespace parlune::session {

void report_task_fault(const std::string& name, const char* what, const rt::CancellationToken& stop,
                       lib::AppHandle* app) {
  spdlog::error("Session task {} failed: {}", name, what);
  report_session_error(lib::internal_error(), stop, app);
}

}  // namespace parlune::session
