// The session presets (table `session_presets`, at most 100 in all) and the
// configuration pair that applying a preset writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "presets/session_preset_record.h"

namespace parlune::db {

inline constexpr std::int64_t kMaxPresets = 100;

// Newest first; an update keeps a preset's place.
Result<std::vector<presets::SessionPreset>, DbError> list_presets(const DbRepo& db);
// A preset keeps its first owner (none counts as an owner); only a new one counts against the limit.
Result<void, DbError> save_preset(const DbRepo& db, std::string id, std::optional<std::string> profile_id,
                                  std::string payload);
Result<void, DbError> delete_preset(const DbRepo& db, std::string id);
// Writes `assistant_config` and `app_preferences` together or not at all.
Result<void, DbError> apply_preset_settings(const DbRepo& db, std::string assistant_json, std::string preferences_json);

}  // namespace parlune::db
