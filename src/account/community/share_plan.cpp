/*
 * Shares a finished session's transcript under the consent that held at its start. The plan made
 * at the start freezes the user id, the service's sharingSince and the session's descriptive
 * texts, and the session fills in the transcript. The task then checks user and consent again
 * before the plan is posted. Both phases talk to the service under the account lock. An absent
 * plan or a false result means there is nothing to share, while an error means the check or the
 * sending failed.
 */
#include "account/community/share_plan.h"

#include <ctime>

#include <spdlog/spdlog.h>

#include "account/account_error.h"
#include "account/account_request.h"
#include "account/account_session.h"
#include "account/community/privacy.h"
#include "account/community/transcript_line_record.h"
#include "base/clock.h"
#include "lib/error_conversions.h"
#include "records/codec.h"
#include "rt/deadline.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

// Formats whole seconds and the millisecond remainder separately, since strftime knows no
// fractions. 1700000000007 splits into 1700000000 and 7, giving 2023-11-14T22:13:20 and then
// .007Z; without the zero padding the remainder would read as .7.
std::string utc_millis_text(std::int64_t unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  const auto written = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(unix_ms % 1000));
  return std::string(text, written) + millis;
}

}  // namespace

Result<std::optional<SharePlan>, lib::AppError> prepare_share(std::string_view session_id,
                                                              const assistant::AssistantConfig& config,
                                                              const std::optional<interviews::SessionPlan>& interview,
                                                              const profile::Profile& profile, lib::AppHandle& app) {
  using Mode = assistant::AssistantMode;
  // The mode is tested first, so other sessions start without waiting for the account lock or the
  // network.
  if (config.mode != Mode::interview && config.mode != Mode::technical) return std::optional<SharePlan>{};
  auto state = app.states().find<AccountState>();
  if (!state) return std::optional<SharePlan>{};
  auto held = lock_account(*state);
  if (!held) return unexpected(std::move(held.error()));
  if (auto loaded = load_stored_session(**held); !loaded) return unexpected(std::move(loaded.error()));
  if (!(*held)->session) return std::optional<SharePlan>{};
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  auto consent = account_request<PrivacyState>(**held, kPrivacyPath, std::nullopt, *bearer);
  if (!consent) return unexpected(std::move(consent.error()));
  // An unaccepted policy refuses the start, while an accepted one with sharing off only yields no
  // plan.
  if (!consent->accepted) return unexpected(account_error(AccountErrorKind::PolicyRequired));
  if (!consent->sharing) return std::optional<SharePlan>{};
  // The record allows sharingSince to be absent, but share_session needs it as the epoch to
  // compare against, so no plan is made without it.
  if (!consent->sharingSince) return unexpected(account_error(AccountErrorKind::PolicyRequired));
  // Tested again because the refresh and the request were both handed the locked data, and the
  // plan reads the session below. A stored record may lack user_id, which then decodes as empty
  // and could not tie the plan to one account.
  if (!(*held)->session || (*held)->session->stored.user_id.empty()) {
    return unexpected(account_error(AccountErrorKind::SignedOut));
  }

  SharePlan plan{.userId = (*held)->session->stored.user_id,
                 .consentEpoch = *consent->sharingSince,
                 .sessionId = std::string(session_id),
                 .sessionAt = utc_millis_text(base::now_unix_millis()),
                 .company = {},
                 .position = profile.jobTitle,
                 .stage = {},
                 .language = config.sourceLanguage,
                 .profileId = config.profileId,
                 .account = state};
  // What follows needs only the caller's interview plan, so the lock is not held for it.
  held->release();
  // The interview's position replaces the profile's job title. Without an interview, company and
  // stage stay empty.
  if (interview) {
    plan.position = interview->plan.position;
    plan.stage = interview->plan.stage;
    plan.company = interview->company_name;
  }
  return std::optional<SharePlan>{std::move(plan)};
}

// The user id and profile id are left out of the body; the user id serves only the comparison in
// share_session. Transcript lines keep the order of the log.
nlohmann::json share_body(const SharePlan& plan) {
  auto transcript = nlohmann::json::array();
  for (const auto& entry : plan.transcript.entries()) {
    transcript.push_back(records::to_value(TranscriptLine{
        .turn = entry.turn, .channel = std::string(entry.label), .text = entry.text, .at = entry.logged_at_ms}));
  }
  return nlohmann::json{{"company", plan.company},     {"consentEpoch", plan.consentEpoch},
                        {"language", plan.language},   {"position", plan.position},
                        {"sessionAt", plan.sessionAt}, {"sessionId", plan.sessionId},
                        {"stage", plan.stage},         {"transcript", std::move(transcript)}};
}

Result<bool, lib::AppError> share_session(const SharePlan& plan, const rt::CancellationToken& token) {
  // An overflowed transcript is an error and is not sent in part. This and the empty case are
  // settled before the lock, so neither costs a request.
  if (plan.transcript.overflowed()) return unexpected(account_error(AccountErrorKind::ShareTooLarge));
  if (plan.transcript.entries().empty()) return false;
  auto held = lock_account(*plan.account, token);
  if (!held) return unexpected(std::move(held.error()));
  if (auto loaded = load_stored_session(**held); !loaded) return unexpected(std::move(loaded.error()));
  // A sign-out or a change of account since the start ends here, so one user's transcript is not
  // sent under another user's bearer.
  if (!(*held)->session || (*held)->session->stored.user_id != plan.userId) return false;
  auto bearer = refresh_access_token(**held, token);
  if (!bearer) return unexpected(std::move(bearer.error()));
  auto consent = account_request<PrivacyState>(**held, kPrivacyPath, std::nullopt, *bearer, token);
  if (!consent) return unexpected(std::move(consent.error()));
  // Only under the consent the session started with: switching sharing off and
  // on meanwhile gives a new sharingSince, and nothing is sent.
  if (!consent->accepted || !consent->sharing || consent->sharingSince != plan.consentEpoch) return false;
  auto shared =
      account_request<nlohmann::json>(**held, "/v1/community/interviews/share", share_body(plan), *bearer, token);
  if (!shared) return unexpected(std::move(shared.error()));
  return true;
}

void share_session_task(SharePlan plan, std::shared_ptr<lib::AppHandle> app) {
  // The pool task and the closure given to the race each hold a reference to one constant plan, so
  // neither relies on the other to keep it alive.
  auto owned = std::make_shared<const SharePlan>(std::move(plan));
  (void)rt::spawn_blocking([owned, app = std::move(app)] {
    auto raced = rt::race_deadline({}, owned->account->share_limit(),
                                   [owned](rt::CancellationToken token) { return share_session(*owned, token); });
    bool saved = false;
    // Failure is the starting value, so a race that ends without a Result reports it unchanged. A
    // Result of true gives saved true and failed false; false, meaning nothing was sent, gives
    // both false.
    bool failed = true;
    if (const auto* outcome = std::get_if<Result<bool, lib::AppError>>(&raced)) {
      failed = !outcome->has_value();
      saved = outcome->has_value() && **outcome;
      if (failed) spdlog::warn("community share failed: {}", lib::kind_word(outcome->error().kind));
    } else {
      spdlog::warn("community share failed: timed out");
    }
    nlohmann::ordered_json payload{{"sessionId", owned->sessionId}, {"saved", saved}, {"failed", failed}};
    (void)app->emit(kShareFinishedEvent, payload);
  });
}

}  // namespace parlune::account
