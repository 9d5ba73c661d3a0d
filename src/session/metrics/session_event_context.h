// What a part of a session needs to publish for its own session, and the rule
// by which it changes the shared metrics: only while the status record still
// describes its session, and never emitting under the lock.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "lib/app_handle.h"
#include "rt/guarded.h"
#include "session/events/session_alerts.h"
#include "session/metrics/session_status.h"

namespace parlune::session {

using SharedStatus = std::shared_ptr<rt::Guarded<SessionStatus>>;

struct SessionEventContext {
  std::shared_ptr<lib::AppHandle> app;
  std::string session_id;  // empty when none was known
  SharedStatus status;
};

// Applies change(SessionStatus&) when the record belongs to the context's
// session, copies the metrics, releases the lock and emits sessionMetrics; a
// failed emit is ignored. False, with nothing changed or emitted, when the
// record belongs to another session or to none yet.
template <class Change>
bool update_own_session_status(const SessionEventContext& context, Change&& change) {
  SessionMetrics snapshot;
  {
    auto status = context.status->lock();
    if (status->session_id.empty() || status->session_id != context.session_id) return false;
    std::forward<Change>(change)(*status);
    snapshot = status->metrics;
  }
  if (context.app) (void)emit_copilot_event(*context.app, events::SessionMetricsChanged{snapshot});
  return true;
}

// The same for a change of the metrics alone.
template <class Change>
bool update_own_session_metrics(const SessionEventContext& context, Change&& change) {
  return update_own_session_status(context,
                                   [&](SessionStatus& status) { std::forward<Change>(change)(status.metrics); });
}

}  // namespace parlune::session
