/*
 * Gives access to the live session's shared slots, each behind its own lock. Commands reach the
 * session in two ways: one copies the sender and waits unlocked, the other keeps the slot locked
 * during the send.
 */
#include "app_session/app_session_state.h"

#include <utility>

namespace parlune::app_session {

AppSessionState::AppSessionState(const std::shared_ptr<lib::AppHandle>& app) : event_target(app) {}

std::shared_ptr<lib::AppHandle> AppSessionState::event_handle() { return event_target.lock()->lock(); }

bool AppSessionState::finalizing() { return status->lock()->metrics.finalizing; }

std::optional<AppSessionState::SenderLock> AppSessionState::lock_sender_when_idle() {
  auto sender = command_sender.lock();
  // Status is locked while the sender slot is held, so no session can fill the slot between the
  // two checks.
  if (*sender || finalizing()) return std::nullopt;
  return sender;
}

Result<void, lib::AppError> AppSessionState::send_command(session::SessionCommand command) {
  // The temporary lock ends with this statement, so waiting for room in the channel does not block
  // others that need the slot.
  std::optional<session::SessionCommandSender> sender = *command_sender.lock();
  if (!sender) return unexpected(no_active_session_error());
  const std::optional<rt::CancellationToken> stop = *stop_token.lock();
  if (!sender->send(std::move(command), stop ? &*stop : nullptr)) return unexpected(no_active_session_error());
  return {};
}

std::optional<Result<void, rt::SendError>> AppSessionState::send_holding_sender_lock(session::SessionCommand command) {
  auto sender = command_sender.lock();
  if (!*sender) return std::nullopt;
  return (*sender)->send(std::move(command));
}

lib::AppError no_active_session_error() {
  return lib::plain_error(lib::ErrorKind::NoActiveSession, "error.no_active_session");
}

}  // namespace parlune::app_session
