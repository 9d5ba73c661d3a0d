// The one shared live-session state of the program: the running session's
// slots (id, command sender, tokens, capture-paused flag, status record), the
// program-wide flags a session start respects, the target of session events,
// the settings lock, and the overlay's shared window state.
//
// Lock order where several are held: preferences_lock, then active_session_id,
// then any other slot briefly, each released before the next is taken. Only
// stop_session and persist_session_at_exit also hold finished_token while they
// wait. event_target is never held while another lock is taken: copy it with
// event_handle(). The session's own threads (audio, orchestrator,
// transcription, generation, answer jobs) get clones at spawn and never lock
// active_session_id, command_sender or the token slots. A preparation command holding
// command_sender never takes active_session_id or preferences_lock; it takes
// command_sender before status, and status before the history work's lock.
// active_session_id comes before the history update's slot. The data wipe holds
// active_session_id throughout and then takes, one at a time, the account
// lock, the database, the guide, status, bindings and the event target.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "os/hotkey_binding_record.h"
#include "os/overlay_dock_record.h"
#include "os/window_mode_record.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"
#include "rt/guarded.h"
#include "rt/wake_signal.h"
#include "session/metrics/session_event_context.h"
#include "session/metrics/session_status.h"
#include "session/screen_solve_claim.h"
#include "session/session_command.h"

namespace parlune::app_session {

struct AppSessionState {
  // The set-up hands in the application handle as the first event target.
  explicit AppSessionState(const std::shared_ptr<lib::AppHandle>& app);

  // Set once when the program begins to shut down; a session start refuses then.
  std::atomic<bool> shutting_down{false};
  // Set while an update installs, under active_session_id and only with no session.
  std::atomic<bool> update_installing{false};
  // The dock lock; taken before window_mode, never after it.
  rt::Guarded<os::OverlayDock> overlay_dock;
  // A session is active exactly while this holds its id. Session start and stop
  // are serialised on this lock.
  rt::Guarded<std::optional<std::string>> active_session_id;
  // Where session events go: the application handle, replaced by attach_events.
  // Weak, because the handle owns this state.
  rt::Guarded<std::weak_ptr<lib::AppHandle>> event_target;
  // The only way into the running session; empty when none runs.
  rt::Guarded<std::optional<session::SessionCommandSender>> command_sender;
  // Cancelling it ends every task of the session.
  rt::Guarded<std::optional<rt::CancellationToken>> stop_token;
  // A child of the stop token: a meeting writes its final summary, then ends.
  rt::Guarded<std::optional<rt::CancellationToken>> finish_token;
  // Read by the audio thread on every pass: true captures nothing.
  std::shared_ptr<std::atomic<bool>> capture_paused = std::make_shared<std::atomic<bool>>(false);
  // Cancelled when the session's generation task has ended.
  rt::Guarded<std::optional<rt::CancellationToken>> finished_token;
  session::SharedStatus status = std::make_shared<rt::Guarded<session::SessionStatus>>();
  // Held around a whole save of preferences, presets or engine settings and
  // around the deletion of a local model, so that two never interleave.
  std::mutex preferences_lock;
  // The window-mode lock; released before event_target is taken.
  rt::Guarded<os::WindowModeState> window_mode;
  rt::Guarded<os::HotkeyMap> bindings;
  // Wakes the capture-protection self-tests waiting for the overlay's marker.
  rt::WakeSignal pattern_ready;
  // Set while a screen solve is on its way; every session start clears it.
  std::shared_ptr<std::atomic<bool>> screen_solve_in_flight = std::make_shared<std::atomic<bool>>(false);
  // The claims' counter beside the flag.
  std::shared_ptr<session::ScreenSolveTickets> screen_solve_tickets = std::make_shared<session::ScreenSolveTickets>();
  // When the last screen solve passed the throttle; only moves forward.
  rt::Guarded<std::optional<std::chrono::steady_clock::time_point>> last_screen_solve;
  // The capture-protection self-test's one permit, taken without waiting.
  std::counting_semaphore<1> stealth_permit{1};

  // The event target, or null while none is set or it is gone.
  std::shared_ptr<lib::AppHandle> event_handle();

  // finalizing of the status record's metrics: the last session is still being finished.
  bool finalizing();

  using SenderLock = rt::Guarded<std::optional<session::SessionCommandSender>>::Lock;
  // The guard of the commands that change preparation data: the command_sender
  // slot, locked, while no session runs and none is being finalized; nothing
  // otherwise. Held until the command answers, so a session start waits for it.
  std::optional<SenderLock> lock_sender_when_idle();

  // Sends to the running session: clones the sender and the stop token, each
  // under its lock, then waits for room until the session stops.
  // NoActiveSession with no session, a closed channel or a stopped session.
  Result<void, lib::AppError> send_command(session::SessionCommand command);

  // The settings saves' way: waits for room while holding the command_sender
  // lock. Nothing when no session runs; otherwise the send's outcome.
  std::optional<Result<void, rt::SendError>> send_holding_sender_lock(session::SessionCommand command);
};

// NoActiveSession / "error.no_active_session", no details.
lib::AppError no_active_session_error();

}  // namespace parlune::app_session
