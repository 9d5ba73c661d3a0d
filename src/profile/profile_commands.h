// The profile commands: list, get, save with its digest and budget checks, the
// budget preview, and delete, which clears the assistant configuration that
// pointed at the deleted profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/page_call.h"
#include "profile/cv_file_grant.h"
#include "profile/cv_import_result_record.h"
#include "profile/import_cv/cv_imports.h"
#include "profile/profile_record.h"
#include "profile/token_budget_record.h"

namespace parlune::profile {

inline constexpr std::string_view kProfilesChangedEvent = "profiles-changed";
inline constexpr std::string_view kProfileRemovedEvent = "profile-removed";

Result<std::vector<profile::Profile>, lib::AppError> profile_list(const db::DbRepo& db);
Result<profile::Profile, lib::AppError> profile_get(const std::string& id, const db::DbRepo& db);
// The résumé counts as its digest, or as the raw text while the digest is blank.
Result<profile::ProfileTokenBudget, lib::AppError> profile_token_budget(const profile::Profile& profile);
// A blank digest is made from the résumé first; the stored revision only moves forward.
Result<void, lib::AppError> profile_save(profile::Profile profile, lib::AppHandle& app, const db::DbRepo& db);
// Holds active_session_id throughout: no session can start during a deletion.
Result<void, lib::AppError> profile_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions);
// From the native dialog (overlay or settings), or the file just dropped on the
// settings window, named once as `source_path`, on the imports' own pool, a
// PDF read in a child. Stores nothing.
Result<profile::CvImportResult, lib::AppError> profile_import_cv(const std::optional<std::string>& source_path,
                                                                 const platform::CallingWindow& window,
                                                                 lib::AppHandle& app, profile::CvFileGrant& grant,
                                                                 profile::CvImports& imports);

void register_profile_commands(lib::CommandRegistry& commands);

}  // namespace parlune::profile
