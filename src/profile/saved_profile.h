// The check of commands that work on one stored profile's own data.
#pragma once

#include <string_view>

#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "profile/profile_record.h"

namespace parlune::profile {

// Refuses the reserved general id and an id with no stored profile.
Result<void, lib::AppError> require_saved_profile(const db::DbRepo& db, std::string_view profile_id);

}  // namespace parlune::profile
