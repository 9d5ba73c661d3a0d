/*
 * Turns a screenshot request into a command for the running session. request_screen_solve passes
 * the throttle first and then makes the cheaper checks of key, session and rows, so the screen is
 * captured only for a request that can still succeed. The claim taken by the throttle lives in
 * this call until it moves into the command. The session may end while the capture runs, so its
 * command sender is looked up only afterwards.
 */
#include "ipc/screen_solve.h"

#include <utility>

#include "ai/prompt/screen_solve_prompt.h"
#include "assistant/config_store.h"
#include "base/uuid.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "engines/service_route.h"
#include "lib/error_conversions.h"
#include "platform/screen_capture.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "vision/capture.h"

namespace parlune::ipc {
namespace {

// The language goes between the two parts: with translationLanguage X the prompt says "key
// decisions in X. Do not repeat the full code."
constexpr std::string_view kTranslationLead =
    "After </script>, output <answer_translation>Explain the solution and key decisions in ";
constexpr std::string_view kTranslationTail =
    ". Do not repeat the full code.</answer_translation>. Do not output question_translation because the source is a "
    "screenshot.";

lib::AppError throttled() { return lib::plain_error(lib::ErrorKind::Throttled, "error.RateLimited"); }

// The job's result, or none when it ended without one.
template <class F>
auto blocking(F&& job) -> std::optional<std::invoke_result_t<F>> {
  // An empty optional means only that the job itself failed. When the job returns a Result, its
  // own error stays inside the optional, so callers have two levels to check.
  auto done = rt::try_run_blocking(std::forward<F>(job));
  if (!done) return std::nullopt;
  return std::move(*done);
}

// Step one: the claim, or Throttled; the time is stored only for a request that passes.
Result<session::ScreenSolveClaim, lib::AppError> pass_throttle(app_session::AppSessionState& state,
                                                               const rt::Clock& clock) {
  // The lock is held until the return, so two simultaneous requests cannot both pass on the same
  // old time.
  auto last = state.last_screen_solve.lock();
  const auto now = clock.now();
  // With the last request at 10,000 ms, one at 11,499 is refused and one at 11,500 passes. A
  // stored time later than now is refused as well, and a refusal does not move the stored time.
  if (*last && (**last > now || now - **last < kScreenSolveInterval)) return unexpected(throttled());
  auto claim = session::ScreenSolveClaim::take(state.screen_solve_in_flight, state.screen_solve_tickets);
  if (!claim) return unexpected(throttled());
  *last = now;
  return std::move(*claim);
}

// Tells a key that is absent (NoVisionKey) from one that could not be looked up (internal error),
// so the user is not asked for a key because a job failed.
Result<void, lib::AppError> check_vision_key(lib::AppHandle& app) {
  auto credentials = app.states().find<secrets::ProviderCredentials>();
  if (!credentials) return unexpected(lib::internal_error());
  auto has_key = blocking([&] {
    return secrets::has_api_key(credentials->store(), credentials->service_name(), secrets::ProviderId::openAi);
  });
  if (!has_key) return unexpected(lib::internal_error());
  if (!*has_key) return unexpected(lib::plain_error(lib::ErrorKind::NoVisionKey, "error.Unauthorized"));
  return {};
}

// Reads both rows only to refuse early when the session or its profile is gone; the rows
// themselves are not used further.
Result<void, lib::AppError> check_session_rows(const db::DbRepo& db, const std::string& session_id) {
  auto session = db::get_session(db, session_id);
  if (!session) return unexpected(lib::map_storage_error(std::move(session.error())));
  if (!*session) return unexpected(lib::plain_error(lib::ErrorKind::NotFound, "error.session_not_found"));
  auto profile = db::get_profile(db, (*session)->profileId);
  if (!profile) return unexpected(lib::map_storage_error(std::move(profile.error())));
  if (!*profile) return unexpected(lib::plain_error(lib::ErrorKind::NotFound, "error.profile_not_found"));
  return {};
}

}  // namespace

std::string screen_solve_system_prompt(const assistant::AssistantConfig& config) {
  std::string prompt = ai::append_prose_punctuation_rule(config.codingLanguage, config.answerLanguage);
  if (config.translations) {
    prompt += '\n';
    prompt += kTranslationLead;
    prompt += config.translationLanguage;
    prompt += kTranslationTail;
  }
  return prompt;
}

Result<std::string, lib::AppError> request_screen_solve(lib::AppHandle& app, app_session::AppSessionState& state,
                                                        const db::DbRepo& db, std::optional<std::uint32_t> monitor,
                                                        const rt::Clock& clock) {
  auto claim = pass_throttle(state, clock);
  if (!claim) return unexpected(std::move(claim.error()));
  // From here on every return drops the claim, which frees the flag.

  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  const bool managed = engines::uses_managed_service(*config);
  // The managed service skips the check for the user's own key.
  if (!managed) {
    if (auto key = check_vision_key(app); !key) return unexpected(std::move(key.error()));
  }

  // Copies the id and releases the slot at the end of this statement, so the slow capture does not
  // block a stop.
  const std::optional<std::string> session_id = *state.active_session_id.lock();
  if (!session_id) return unexpected(app_session::no_active_session_error());
  if (auto rows = check_session_rows(db, *session_id); !rows) return unexpected(std::move(rows.error()));

  auto screen = app.states().find<platform::ScreenCapture>();
  if (!screen) return unexpected(lib::internal_error());
  auto encoded = blocking([&] { return vision::capture_screen_blocking(*screen, monitor, managed); });
  // The outer level is a job that failed, the inner one the capture's own error, which goes to the
  // caller unchanged.
  if (!encoded) return unexpected(lib::internal_error());
  if (!*encoded) return unexpected(std::move(encoded->error()));

  const std::optional<session::SessionCommandSender> sender = *state.command_sender.lock();
  if (!sender) return unexpected(app_session::no_active_session_error());

  std::string request_id = base::new_uuid_v4();
  // Read again because the settings may have changed during the capture: the prompt follows the
  // newer ones, while the image was encoded for the managed choice read first.
  auto reloaded = assistant::load_assistant_config(db, app);
  if (!reloaded) return unexpected(std::move(reloaded.error()));
  // The claim leaves with the command, so a successful return does not end it.
  session::SessionCommand::ScreenSolve command{request_id, std::move((*encoded)->data_url),
                                               screen_solve_system_prompt(*reloaded), std::move(*claim)};
  if (!sender->send(std::move(command))) return unexpected(app_session::no_active_session_error());
  return request_id;
}

}  // namespace parlune::ipc
