// Sending a finished interview or technical session's transcript to the
// community: the plan made at the session's start, fed by the session, and
// the task that shares it once the session has ended. The plan lives in
// memory only; nothing is stored, queued or retried.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "account/account_state.h"
#include "assistant/assistant_config_record.h"
#include "interviews/plan_for_session.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "profile/profile_record.h"
#include "rt/cancellation_token.h"
#include "session/memory/transcript_log.h"

namespace parlune::account {

inline constexpr std::string_view kShareFinishedEvent = "community-share-finished";

struct SharePlan {
  std::string userId;
  std::string consentEpoch;  // the service's sharingSince when the session started
  std::string sessionId;
  std::string sessionAt;  // UTC, YYYY-MM-DDTHH:MM:SS.mmmZ
  std::string company;
  std::string position;
  std::string stage;
  std::string language;
  std::optional<std::string> profileId;  // a session that moves to another profile drops the plan
  session::TranscriptLog transcript{};
  std::shared_ptr<AccountState> account;
};

// At a session's start: a plan when the signed-in account shares, none when
// the session is not shared, or the error that refuses the start (the
// policy not accepted, the service not reachable). The interview plan the
// start read, if any, gives the position, stage and company.
Result<std::optional<SharePlan>, lib::AppError> prepare_share(std::string_view session_id,
                                                              const assistant::AssistantConfig& config,
                                                              const std::optional<interviews::SessionPlan>& interview,
                                                              const profile::Profile& profile, lib::AppHandle& app);

// The request body: the plan's texts and its final transcript lines.
nlohmann::json share_body(const SharePlan& plan);

// True once the service took the transcript; false when nothing is to be sent
// (empty, another account, sharing off or switched since the start).
Result<bool, lib::AppError> share_session(const SharePlan& plan, const rt::CancellationToken& token = {});

// Runs the share on the task pool within the account's share limit and emits
// "community-share-finished" once; the caller does not wait for it.
void share_session_task(SharePlan plan, std::shared_ptr<lib::AppHandle> app);

}  // namespace parlune::account
