// profile_review_generate, profile_review_list and profile_review_decide. A
// review runs in the HistoryWork slot, one at a time and cancellable there;
// decisions hold command_sender until they answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "history_ai/history_work.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "profile_review/profile_review_record.h"

namespace parlune::profile_review {

Result<std::vector<ProfileReview>, lib::AppError> profile_review_generate(const std::string& session_id,
                                                                          lib::AppHandle& app, const db::DbRepo& db,
                                                                          app_session::AppSessionState& sessions,
                                                                          history_ai::HistoryWork& work);
Result<std::vector<ProfileReview>, lib::AppError> profile_review_list(const std::string& session_id,
                                                                      const db::DbRepo& db);
// A text accepts the proposal with that text; none dismisses it.
Result<void, lib::AppError> profile_review_decide(const std::string& id, const std::optional<std::string>& value,
                                                  lib::AppHandle& app, const db::DbRepo& db,
                                                  app_session::AppSessionState& sessions);

void register_profile_review_commands(lib::CommandRegistry& commands);

}  // namespace parlune::profile_review
