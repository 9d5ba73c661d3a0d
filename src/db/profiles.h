// The candidate profiles (table `profiles`). A profile's `updated_at` is its
// revision; deleting a profile deletes everything that belongs to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "profile/profile_record.h"

namespace parlune::db {

// Creates the row, or replaces all of it but `id` and the first `created_at`.
// A replacement always moves the revision forward: `updated_at` becomes the
// larger of the value sent and the stored one plus 1, so a page that re-sends an
// old revision cannot make a stale review proposal apply to edited text.
Result<void, DbError> save_profile(const DbRepo& db, profile::Profile profile);
Result<std::optional<profile::Profile>, DbError> get_profile(const DbRepo& db, std::string id);
// The most recently saved first.
Result<std::vector<profile::Profile>, DbError> list_profiles(const DbRepo& db);
// An unknown id changes nothing.
Result<void, DbError> delete_profile(const DbRepo& db, std::string id);

}  // namespace parlune::db
