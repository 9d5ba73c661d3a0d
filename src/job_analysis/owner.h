// Whose analyses a request reads and writes: the local user on their own key,
// or one signed-in account of the managed service. Owners never see each
// other's analyses.
#pragma once

#include <memory>
#include <string>

#include "account/account_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"

namespace parlune::job_analysis {

inline constexpr std::string_view kLocalOwner = "local";

// "local" on the own-key route; "account:<origin>|<user id>" on the managed
// one, where no account state gives Configuration (what an account without a
// service configuration gives) and no signed-in account SignedOut.
Result<std::string, lib::AppError> analysis_owner(const db::DbRepo& db, lib::AppHandle& app,
                                                  const std::shared_ptr<account::AccountState>& account);

}  // namespace parlune::job_analysis
