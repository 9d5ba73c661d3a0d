// The teleprompter scripts of each profile (table `teleprompter_scripts`); at
// most one script per profile is selected, and only the selection changes that.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "teleprompter/teleprompter_script_record.h"

namespace parlune::db {

// Inserts a new script unselected, or updates the texts and `updated_at` of the
// profile's own script; a script of another profile is refused.
Result<void, DbError> save_teleprompter_script(const DbRepo& db, teleprompter::TeleprompterScript script);
// The most recently saved first, equal times by id.
Result<std::vector<teleprompter::TeleprompterScript>, DbError> list_teleprompter_scripts(const DbRepo& db,
                                                                                         std::string profile_id);
Result<void, DbError> delete_teleprompter_script(const DbRepo& db, std::string profile_id, std::string id);
// Makes the script the profile's only selected one, in one transaction.
Result<void, DbError> select_teleprompter_script(const DbRepo& db, std::string profile_id, std::string id);

}  // namespace parlune::db
