/*
 * Binds the session command names to their functions. After each function come the sources of its
 * parameters, in the order of its signature: arguments named by the caller, the app handle, or
 * registered state. Changing a signature therefore means changing its line here too. The argument
 * names, such as "profileId", are what callers send.
 */
#include "ipc/session_commands.h"

#include <optional>
#include <string>

#include "db/repo.h"
#include "ipc/session_control.h"
#include "lib/command_params.h"

namespace parlune::ipc {

void register_session_commands(lib::CommandRegistry& commands) {
  using lib::state;
  // start_session also takes start options; the lambda leaves them at their default, so a caller
  // cannot set them.
  commands.add(
      "start_session",
      [](const std::string& profile_id, std::optional<bool> consent, lib::AppHandle& app,
         app_session::AppSessionState& sessions) { return start_session(profile_id, consent, app, sessions); },
      lib::arg<std::string>("profileId"), lib::optional_arg<bool>("consentAccepted"), lib::app_handle,
      state<app_session::AppSessionState>);
  commands.add("stop_session", stop_session, state<app_session::AppSessionState>, state<db::DbRepo>);
  commands.add("finish_meeting", finish_meeting, lib::app_handle, state<app_session::AppSessionState>,
               state<db::DbRepo>);
  commands.add("set_session_paused", set_session_paused, lib::arg<bool>("paused"), state<app_session::AppSessionState>);
  // attach_events returns nothing, so the lambda supplies the Result that the other commands
  // answer with.
  commands.add(
      "attach_events",
      [](lib::AppHandle& app, app_session::AppSessionState& sessions) -> Result<void, lib::AppError> {
        attach_events(app, sessions);
        return {};
      },
      lib::app_handle, state<app_session::AppSessionState>);
  // Wraps the plain metrics in a Result, as reading them cannot be refused.
  commands.add(
      "get_session_metrics",
      [](app_session::AppSessionState& sessions) -> Result<session::SessionMetrics, lib::AppError> {
        return get_session_metrics(sessions);
      },
      state<app_session::AppSessionState>);
  commands.add("force_answer", request_force_answer, state<app_session::AppSessionState>);
  commands.add("cancel_generation", request_cancel_generation, state<app_session::AppSessionState>);
  // expectedTurn may be absent and then arrives as an empty optional.
  commands.add("steer_answer", steer_answer, lib::arg<std::string>("direction"),
               lib::optional_arg<std::uint32_t>("expectedTurn"), lib::app_handle, state<app_session::AppSessionState>,
               state<db::DbRepo>);
  commands.add("correct_last_transcript", correct_last_transcript, lib::arg<std::uint32_t>("turnSeq"),
               lib::arg<std::string>("text"), state<app_session::AppSessionState>);
}

}  // namespace parlune::ipc
