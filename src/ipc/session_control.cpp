/*
 * Starts, controls and ends the one session that can run at a time. A start holds the
 * active-session slot while admit checks the request, the row and its context are written and the
 * runtime comes up; only then does it store the id, command sender and tokens in the shared
 * AppSessionState. Commands that act on a running session reach the runtime through that sender or
 * those tokens. A session ends through stop_running_session or finalize_session_task: the slot's
 * lock decides which comes first, and the other then finds the id gone and writes no second end.
 */
#include "ipc/session_control.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "account/account_state.h"
#include "ai/traits/engine_key.h"
#include "assistant/config_store.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/interviews.h"
#include "db/productivity/session_notes.h"
#include "db/profiles.h"
#include "db/retention.h"
#include "db/sessions.h"
#include "db/settings.h"
#include "engines/service_route.h"
#include "history_ai/history_work.h"
#include "interviews/plan_for_session.h"
#include "ipc/ipc_texts.h"
#include "knowledge/selected_references.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "lib/storage_texts.h"
#include "platform/audio_devices.h"
#include "preferences/preferences_save.h"
#include "preferences/preferences_store.h"
#include "productivity/history_texts.h"
#include "records/codec.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "session/events/session_alerts.h"
#include "session/metrics/session_event_context.h"
#include "session/runtime/session_runtime.h"

namespace parlune::ipc {

namespace {

using assistant::AssistantMode;
using preferences::TranscriptionEngine;
using secrets::ProviderId;

// The 64-bit type carries the retention arithmetic: 90 days are 7,776,000,000 ms, more than 32
// bits hold.
constexpr std::int64_t kDayMs = 86'400'000;

// Meeting mode with the job title "Analis" gives "Rapat — Analis". Every mode other than meeting
// and translate takes the interview word, technical included.
std::string session_title(AssistantMode mode, const std::string& job_title) {
  const char* word = mode == AssistantMode::meeting     ? texts::kMeetingTitle
                     : mode == AssistantMode::translate ? texts::kTranslateTitle
                                                        : texts::kInterviewTitle;
  return std::string(word) + " \u2014 " + job_title;
}

// Does nothing until an event target is attached; the state change itself does not depend on it.
void emit_state(app_session::AppSessionState& state, session::SessionState value) {
  if (auto target = state.event_handle()) {
    (void)session::emit_copilot_event(*target, session::events::SessionStateChanged{value});
  }
}

bool finalizing(app_session::AppSessionState& state) { return state.status->lock()->metrics.finalizing; }

// The checks and reads of a start before its row exists (steps 2 to 17).
struct Admission {
  preferences::AppPreferences preferences;
  assistant::AssistantConfig config;
  profile::Profile profile;
  // False lets a meeting run as transcription only; the other admitted modes are refused without
  // an answer key.
  bool answers_available = false;
  // Set only when the configuration uses the managed service.
  std::optional<engines::ManagedSessionContext> managed;
};

// Runs with the session slot held and stops at the first failed check. It is not free of side
// effects: it cancels voice-follow work and may store the consent and the general profile, and
// these stay even when a later check refuses the start.
Result<Admission, lib::AppError> admit(const std::string& profile_id, bool consent_argument, lib::AppHandle& app,
                                       const db::DbRepo& db, const secrets::ProviderCredentials& credentials) {
  Admission admission;
  auto preferences = preferences::load_app_preferences(db);
  if (!preferences) return unexpected(std::move(preferences.error()));
  admission.preferences = std::move(*preferences);
  // Without a registered HistoryWork there is nothing to wait for and the start goes on.
  if (auto work = app.states().find<history_ai::HistoryWork>(); work && work->running()) {
    return unexpected(lib::refusal(texts::kHistoryWorkRunning));
  }
  // Under the session lock: no new job registers before the session is set.
  lib::cancel_app_work(app, {lib::WorkKind::voiceFollow});
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  admission.config = std::move(*config);
  const auto& cfg = admission.config;

  // Loaded only to find out whether they can be read: the result is dropped, and a bad reference
  // stops the start before a row exists.
  if (!cfg.knowledgeIds.empty()) {
    if (auto checked = knowledge::load_selected_references(db, cfg.profileId, cfg.knowledgeIds); !checked) {
      return unexpected(std::move(checked.error()));
    }
  }
  // Also a check only. save_context reads the plan again for the runtime once the row exists.
  if ((cfg.mode == AssistantMode::interview || cfg.mode == AssistantMode::technical) && cfg.interviewPlanId) {
    auto plan = interviews::load_plan_for_session(db, *cfg.interviewPlanId, profile_id);
    if (!plan) return unexpected(std::move(plan.error()));
  }
  if (cfg.mode == AssistantMode::teleprompter) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::NoAudioNeeded, "error.internal", texts::kTeleprompterNeedsNoAudio));
  }

  // Either the stored consent or the caller's argument is enough. An absent argument arrives here
  // as false, so it never counts as consent.
  if (!admission.preferences.consentAccepted && !consent_argument) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::ConsentRequired, "error.consent_required", texts::kConsentRequired));
  }
  // Reached only with the argument set. The consent is stored now, so later starts pass without
  // the argument; if it cannot be stored, the session does not start.
  if (!admission.preferences.consentAccepted) {
    admission.preferences.consentAccepted = true;
    if (auto stored = preferences::write_app_preferences(admission.preferences, db, app); !stored) {
      return unexpected(std::move(stored.error()));
    }
  }

  std::string chosen = profile_id;
  // An empty id stands for the general profile, which is saved on each such start with the
  // languages of the current configuration.
  if (chosen.empty()) {
    const auto now = base::now_unix_millis();
    profile::Profile general{std::string(profile::kGeneralProfileId),
                             texts::kGeneralProfileName,
                             texts::kGeneralProfileTitle,
                             "",
                             "",
                             "",
                             "",
                             "",
                             cfg.translationLanguage,
                             cfg.answerLanguage,
                             cfg.codingLanguage,
                             now,
                             now};
    if (auto saved = db::save_profile(db, std::move(general)); !saved) {
      return unexpected(lib::map_storage_error(std::move(saved.error())));
    }
    chosen = std::string(profile::kGeneralProfileId);
  }
  // Read back even when it was saved just above, so both paths hand on the stored profile.
  auto found = db::get_profile(db, chosen);
  if (!found) return unexpected(lib::map_storage_error(std::move(found.error())));
  if (!*found) return unexpected(lib::detailed_error(lib::ErrorKind::NotFound, "error.profile_not_found", chosen));
  admission.profile = std::move(**found);

  // Two failures are kept apart: a job that did not finish becomes an internal error, while an
  // error of the key store is mapped as a secret error.
  auto listed = rt::try_run_blocking(
      [&] { return secrets::list_provider_key_status(credentials.store(), credentials.service_name()); });
  if (!listed) return unexpected(lib::internal_error());
  auto& keys = *listed;
  if (!keys) return unexpected(lib::map_secret_error(std::move(keys.error())));
  // A provider that is not in the list counts as having no key.
  auto has_key = [&](ProviderId provider) {
    for (const auto& status : *keys) {
      if (status.provider == provider) return status.hasKey;
    }
    return false;
  };

  // The managed service returns before the key checks below, so the user needs no key of their own
  // and answers are available from the start.
  if (engines::uses_managed_service(cfg)) {
    auto managed = engines::prepare_managed_session(app);
    if (!managed) return unexpected(std::move(managed.error()));
    admission.managed = std::move(*managed);
    admission.answers_available = true;
    return admission;
  }
  // An engine for which engine_key names no provider passes without a key.
  if (const auto key = ai::engine_key(admission.preferences.transcriptionEngine); key && !has_key(*key)) {
    return unexpected(lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key", texts::kNoTranscriptionKey));
  }
  // The answer key is looked up separately from the transcription key. If it is missing, a meeting
  // goes on with answers_available false, while an interview is refused.
  admission.answers_available = has_key(admission.preferences.answerProvider);
  if (!admission.answers_available && cfg.mode != AssistantMode::meeting) {
    return unexpected(lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key", texts::kNoAnswerKey));
  }
  return admission;
}

// Steps 21 and 22: the plan's company and the session context. Answers the
// plan read, which the runtime takes on.
Result<std::optional<interviews::SessionPlan>, lib::AppError> save_context(const std::string& session_id,
                                                                           const assistant::AssistantConfig& config,
                                                                           const db::DbRepo& db) {
  std::optional<interviews::SessionPlan> plan;
  if (config.interviewPlanId) {
    auto loaded = interviews::load_session_plan(db, *config.interviewPlanId, config.profileId);
    if (!loaded) return unexpected(std::move(loaded.error()));
    plan = std::move(*loaded);
  }
  // Without a plan the context gets no company id and an empty company name. Mode and
  // configuration are stored as JSON text, so the row keeps the settings the session started with.
  auto saved = db::save_session_context(db, session_id, records::to_json_text(config.mode),
                                        plan ? plan->plan.companyId : std::nullopt,
                                        plan ? plan->company_name : std::string(), records::to_json_text(config));
  if (!saved) return unexpected(lib::map_storage_error(std::move(saved.error())));
  return plan;
}

// A stored period outside the choices (a hand-edited 0 would delete every
// session) skips the purge rather than delete more than the user chose.
Result<void, lib::AppError> purge_expired(std::uint32_t retention_days, std::int64_t now, const db::DbRepo& db) {
  if (!preferences::valid_retention(retention_days)) {
    spdlog::warn("Stored retention of {} days is not one of 7, 14, 30 or 90; no sessions purged", retention_days);
    return {};
  }
  // For 30 days the cutoff lies 2,592,000,000 ms before now.
  auto purged = db::purge_expired_sessions(db, now - static_cast<std::int64_t>(retention_days) * kDayMs);
  if (!purged) return unexpected(lib::map_storage_error(std::move(purged.error())));
  return {};
}

// Empties the slot and returns what it held in one step under the lock, so of two callers only one
// gets the value. The lock is free again before the caller uses it.
template <class T>
std::optional<T> take(rt::Guarded<std::optional<T>>& slot) {
  return std::exchange(*slot.lock(), std::nullopt);
}

// What a stop does when the session has stopped but its end cannot be written.
enum class UnwrittenEnd {
  // The user's stop: the session did stop, so the stop answers stopped and an
  // alert says the end was not saved; the next start sets it from the last message.
  alertAndGoOn,
  // The exit and the sign-out: the session stays recorded as running and the
  // caller gets the failure (a sign-out then keeps the user signed in).
  fail,
};

// The stop's steps after the slot of the session id is held: cancel, let go of
// the audio-stop token, offer Stop, wait for the generation task, write the end.
Result<void, lib::AppError> stop_running_session(std::optional<std::string>& active,
                                                 app_session::AppSessionState& state, const db::DbRepo& db,
                                                 UnwrittenEnd unwritten) {
  // Cancelling comes before the wait below, as the generation task would otherwise have no reason
  // to finish.
  if (auto stop = take(state.stop_token)) stop->cancel();
  (void)take(state.finish_token);
  // try_send rather than send: a full channel must not hold up the stop, and the cancelled token
  // has already asked the session to end.
  if (auto sender = take(state.command_sender)) (void)sender->try_send(session::SessionCommand::Stop{});
  {
    auto finished = state.finished_token.lock();
    // The end is written only after this wait, so its time is not earlier than the last work of
    // the generation task. A missing token means there is nothing to wait for.
    if (*finished) (*finished)->wait();
    finished->reset();
  }
  // With no active session nothing is written, yet the call succeeds and still emits stopped, so a
  // repeated stop does no harm.
  if (active) {
    if (auto ended = db::end_session(db, *active, base::now_unix_millis()); !ended) {
      if (unwritten == UnwrittenEnd::fail) return unexpected(lib::map_storage_error(std::move(ended.error())));
      if (auto target = state.event_handle()) {
        session::emit_system_alert(*target, lib::storage_alert_text(*target, ended.error()));
      }
    }
    // Reached after a written end and, for alertAndGoOn, after a failed one too, so the user can
    // start another session.
    active.reset();
  }
  emit_state(state, session::SessionState::stopped);
  return {};
}

}  // namespace

Result<std::string, lib::AppError> start_session(const std::string& profile_id, std::optional<bool> consent_accepted,
                                                 lib::AppHandle& app, app_session::AppSessionState& state,
                                                 const SessionStartOptions& options) {
  // Held until the return. A second start waits here and then finds the id set; stop and the data
  // commands that lock the same slot cannot run in the middle of a start.
  auto active = state.active_session_id.lock();
  if (state.update_installing.load()) {
    return unexpected(lib::refusal(texts::kUpdateInstalling));
  }
  if (state.shutting_down.load()) return unexpected(lib::plain_error(lib::ErrorKind::ShuttingDown, "error.cancelled"));
  if (*active) return unexpected(lib::plain_error(lib::ErrorKind::SessionActive, "error.session_active"));
  auto db = app.states().find<db::DbRepo>();
  auto credentials = app.states().find<secrets::ProviderCredentials>();
  if (!db || !credentials) return unexpected(lib::internal_error());
  // A missing consent argument is passed as false.
  auto admitted = admit(profile_id, consent_accepted.value_or(false), app, *db, *credentials);
  if (!admitted) return unexpected(std::move(admitted.error()));
  auto& admission = *admitted;

  const std::string session_id = base::new_uuid_v4();
  const std::string title = session_title(admission.config.mode, admission.profile.jobTitle);
  const std::int64_t started_at = base::now_unix_millis();
  // Runs before the new row is created and takes the same started_at as its reference time. A
  // purge that fails ends the start while there is still no row to remove.
  if (auto purged = purge_expired(admission.preferences.retentionDays, started_at, *db); !purged) {
    return unexpected(std::move(purged.error()));
  }
  if (auto created = db::create_session(*db, session_id, admission.profile.id, title,
                                        admission.preferences.saveTranscripts, started_at, std::nullopt);
      !created) {
    return unexpected(lib::map_storage_error(std::move(created.error())));
  }
  // From here a failure removes the row again: an open row would come back
  // after the next start as an interrupted session that never ran.
  auto remove_row = [&](lib::AppError error) -> lib::AppError {
    // A failed deletion is only logged, so the caller still gets the error that stopped the start.
    if (auto deleted = db::delete_session(*db, session_id); !deleted) {
      spdlog::error("The row of the failed session start could not be deleted: {}", db::display(deleted.error()));
    }
    return error;
  };
  auto plan = save_context(session_id, admission.config, *db);
  if (!plan) return unexpected(remove_row(std::move(plan.error())));
  auto target = state.event_handle();
  // A session without an event target could not report anything to the pages, so it is not
  // started.
  if (!target) return unexpected(remove_row(lib::internal_error()));
  (void)session::emit_copilot_event(*target, session::events::SessionStateChanged{session::SessionState::arming});

  // Cleared before the runtime exists, so a flag left set by an earlier session does not block
  // this one's first screen solve.
  state.screen_solve_in_flight->store(false);
  session::SessionRuntimeInputs inputs{target,
                                       admission.profile,
                                       session_id,
                                       admission.preferences,
                                       std::move(admission.config),
                                       std::move(*plan),
                                       state.capture_paused,
                                       state.status,
                                       admission.managed,
                                       admission.answers_available,
                                       db,
                                       credentials,
                                       app.states().find<platform::AudioHost>(),
                                       state.screen_solve_in_flight,
                                       options.capture_start_limit};
  // Nothing is stored in the shared state until this succeeds, so a failure leaves the slot empty
  // and only the row has to go.
  auto runtime = session::start_session_runtime(std::move(inputs));
  if (!runtime) {
    // Here, unlike in remove_row, a deletion that fails is the error the caller gets, in place of
    // the runtime's.
    if (auto deleted = db::delete_session(*db, session_id); !deleted) {
      return unexpected(lib::map_storage_error(std::move(deleted.error())));
    }
    (void)session::emit_copilot_event(*target, session::events::SessionStateChanged{session::SessionState::stopped});
    return unexpected(std::move(runtime.error()));
  }

  *active = session_id;
  *state.command_sender.lock() = runtime->commands;
  *state.stop_token.lock() = runtime->stop_token;
  *state.finish_token.lock() = runtime->finish_token;
  *state.finished_token.lock() = runtime->finished_token;
  // The task outlives this call, so it needs shared ownership of the state and cannot use the
  // reference passed in.
  auto shared_state = app.states().find<app_session::AppSessionState>();
  rt::spawn([session_id, stop = runtime->stop_token, finished = runtime->finished_token, shared_state, db] {
    if (shared_state) finalize_session_task(session_id, stop, finished, shared_state, db);
  });
  return session_id;
}

// Ends a session that stopped by itself, such as a finished meeting. It waits for the stop token
// and then for the generation work, and only afterwards takes the slot, so it does not block other
// commands while the session runs.
void finalize_session_task(std::string session_id, rt::CancellationToken stop_token,
                           rt::CancellationToken finished_token, std::shared_ptr<app_session::AppSessionState> state,
                           std::shared_ptr<const db::DbRepo> db) {
  stop_token.wait();
  finished_token.wait();
  auto active = state->active_session_id.lock();
  // The id is compared because a stop may have cleared the slot and a new start filled it
  // meanwhile: the task of session A must not end session B or take its tokens.
  if (!*active || **active != session_id) return;
  // A failure is logged and the slot is cleared all the same, since the session is over and would
  // otherwise block the next start.
  if (auto ended = db::end_session(*db, session_id, base::now_unix_millis()); !ended) {
    spdlog::error("Failed to finalize session: {}", db::display(ended.error()));
  }
  active->reset();
  (void)take(state->command_sender);
  (void)take(state->finish_token);
  (void)take(state->stop_token);
  (void)take(state->finished_token);
}

Result<void, lib::AppError> stop_session(app_session::AppSessionState& state, const db::DbRepo& db) {
  // Cancel before waiting for the slot: a save that holds it while it waits
  // for room in the command channel is released by the session's end.
  if (std::optional<rt::CancellationToken> stop = *state.stop_token.lock()) stop->cancel();
  auto active = state.active_session_id.lock();
  return stop_running_session(*active, state, db, UnwrittenEnd::alertAndGoOn);
}

// Unlike stop_session, a failed write of the end goes back to the caller and leaves the id in the
// slot.
Result<void, lib::AppError> persist_session_at_exit(app_session::AppSessionState& state, const db::DbRepo& db) {
  auto active = state.active_session_id.lock();
  return stop_running_session(*active, state, db, UnwrittenEnd::fail);
}

// Asks a meeting to finish without stopping it outright: only the finish token is cancelled, and
// the call returns without waiting for the end. The id stays in the slot until the session has
// ended.
Result<void, lib::AppError> finish_meeting(lib::AppHandle& app, app_session::AppSessionState& state,
                                           const db::DbRepo& db) {
  auto active = state.active_session_id.lock();
  if (!*active) return unexpected(app_session::no_active_session_error());
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  if (config->mode != AssistantMode::meeting) return unexpected(app_session::no_active_session_error());
  const std::optional<rt::CancellationToken> finish = *state.finish_token.lock();
  if (!finish) return unexpected(app_session::no_active_session_error());
  // A second finish answers success and changes nothing.
  if (finish->is_cancelled()) return {};
  // Set before the token is cancelled, so pause, correction and steering are already refused when
  // the session begins to finish.
  if (auto target = state.event_handle()) {
    session::update_own_session_metrics(session::SessionEventContext{target, **active, state.status},
                                        [](session::SessionMetrics& m) { m.finalizing = true; });
  }
  finish->cancel();
  return {};
}

Result<void, lib::AppError> set_session_paused(bool paused, app_session::AppSessionState& state) {
  auto active = state.active_session_id.lock();
  if (!*active || finalizing(state)) return unexpected(app_session::no_active_session_error());
  if (!paused) {
    // A copy, so the status lock is released before the metrics are updated below.
    const auto metrics = state.status->lock()->metrics;
    // Only a resume is checked, and only after a pause caused by backpressure. It needs both the
    // ready flag and a queue of at most kResumeQueuedMs; a queue of exactly that length passes.
    if (metrics.backpressurePaused && (!metrics.backpressureReady || metrics.queuedAudioMs > kResumeQueuedMs)) {
      return unexpected(lib::detailed_error(lib::ErrorKind::Backlog, "error.pipeline", texts::kAudioBacklog));
    }
  }
  // Sent before the shared flag and the metrics change, so a command that could not be sent leaves
  // all three in agreement.
  if (auto sent = state.send_command(session::SessionCommand::SetPaused{paused}); !sent) return sent;
  state.capture_paused->store(paused);
  if (auto target = state.event_handle()) {
    session::update_own_session_metrics(session::SessionEventContext{target, **active, state.status},
                                        [&](session::SessionMetrics& m) {
                                          m.paused = paused;
                                          // Cleared for a pause as well as a resume, because the
                                          // user's choice replaces the automatic pause.
                                          m.backpressurePaused = false;
                                        });
  }
  return {};
}

namespace {

// Waits for the session's answer. No answer at all, as when the session ends without replying,
// reads as no active session; otherwise the session's own success or refusal is passed on.
Result<void, lib::AppError> await_reply(rt::OneshotReceiver<session::CommandReplyResult>& reply) {
  auto answer = reply.recv();
  if (!answer) return unexpected(app_session::no_active_session_error());
  return std::move(*answer);
}

}  // namespace

Result<void, lib::AppError> correct_last_transcript(std::uint32_t turn_seq, const std::string& text,
                                                    app_session::AppSessionState& state) {
  auto active = state.active_session_id.lock();
  if (!*active || finalizing(state)) return unexpected(app_session::no_active_session_error());
  const auto trimmed = base::trim_unicode_space(text);
  // The limit counts the bytes of the text as received, before trimming, while the emptiness check
  // looks at the trimmed text.
  if (trimmed.empty() || text.size() > kCorrectionMaxBytes) {
    return unexpected(lib::refusal(productivity::kCorrectionLimit));
  }
  auto [reply, answer] = rt::oneshot<session::CommandReplyResult>();
  if (auto sent =
          state.send_command(session::SessionCommand::Correct{std::string(trimmed), turn_seq, std::move(reply)});
      !sent) {
    return sent;
  }
  // The slot stays locked during this wait. A stop still gets through, because stop_session
  // cancels the token before it asks for the slot.
  return await_reply(answer);
}

Result<void, lib::AppError> steer_answer(const std::string& direction, std::optional<std::uint32_t> expected_turn,
                                         lib::AppHandle& app, app_session::AppSessionState& state,
                                         const db::DbRepo& db) {
  const auto trimmed = base::trim_unicode_space(direction);
  auto active = state.active_session_id.lock();
  // Here the limit applies to the trimmed text, so surrounding space does not count. It is in
  // bytes, so accented letters in UTF-8 use more than one each.
  if (trimmed.empty() || trimmed.size() > kSteerMaxBytes) {
    return unexpected(lib::refusal(texts::kDirectionTooLong));
  }
  if (!*active || finalizing(state)) return unexpected(app_session::no_active_session_error());
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  // The mode comes from the stored configuration at this moment, not from the one the session was
  // started with.
  if (config->mode == AssistantMode::meeting || config->mode == AssistantMode::teleprompter ||
      config->mode == AssistantMode::translate) {
    return unexpected(lib::refusal(texts::kDirectionOnlyInConversation));
  }
  if (!state.status->lock()->metrics.generationEnabled) {
    return unexpected(lib::plain_error(lib::ErrorKind::NoApiKey, "error.no_api_key"));
  }
  auto [reply, answer] = rt::oneshot<session::CommandReplyResult>();
  // expected_turn is handed on unchecked; comparing it with the current turn is left to the
  // session.
  if (auto sent =
          state.send_command(session::SessionCommand::Steer{std::string(trimmed), expected_turn, std::move(reply)});
      !sent) {
    return sent;
  }
  return await_reply(answer);
}

// Answers a copy, also when no session runs; the values are then whatever the status last held.
session::SessionMetrics get_session_metrics(app_session::AppSessionState& state) {
  return state.status->lock()->metrics;
}

// Replaces an earlier target. The shared pointer keeps the app handle alive for as long as it is
// stored.
void attach_events(lib::AppHandle& app, app_session::AppSessionState& state) {
  *state.event_target.lock() = app.shared_from_this();
}

Result<void, lib::AppError> request_force_answer(app_session::AppSessionState& state) {
  // Checked here so that a session that only transcribes answers with a hint about the missing
  // API.
  if (!state.status->lock()->metrics.generationEnabled) {
    return unexpected(lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key", texts::kSummaryNeedsApi));
  }
  return state.send_command(session::SessionCommand::ForceAnswer{});
}

Result<void, lib::AppError> request_cancel_generation(app_session::AppSessionState& state) {
  // Without a sender no session is running, so there is nothing to cancel and the request counts
  // as done.
  if (!state.command_sender.lock()->has_value()) return {};
  return state.send_command(session::SessionCommand::CancelGeneration{});
}

}  // namespace parlune::ipc
