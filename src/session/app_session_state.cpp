/*
 * Turns the weakly held event target into an owning pointer under its lock.
 */
#include "session/app_session_state.h"

namespace parlune::session {

std::shared_ptr<lib::AppHandle> event_target_of(AppSessionState& state) { return state.event_target.lock()->lock(); }

}  // namespace parlune::session
