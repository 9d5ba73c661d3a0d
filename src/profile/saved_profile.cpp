/*
 * Lets a command go on only when the id names a stored profile, keeping a refusal apart from a
 * storage failure.
 */
#include "profile/saved_profile.h"

#include <string>

#include "db/profiles.h"
#include "lib/error_conversions.h"
#include "profile/profile_texts.h"

namespace parlune::profile {

Result<void, lib::AppError> require_saved_profile(const db::DbRepo& db, std::string_view profile_id) {
  const auto refused = [] {
    return unexpected(lib::detailed_error(lib::ErrorKind::Validation, "error.validation", texts::kNoSavedProfile));
  };
  // The reserved id is refused before the lookup, whatever the table holds.
  if (profile_id == kGeneralProfileId) return refused();
  auto stored = lib::map_storage_result(db::get_profile(db, std::string(profile_id)));
  if (!stored) return unexpected(std::move(stored.error()));
  if (!*stored) return refused();
  return {};
}

}  // namespace parlune::profile
