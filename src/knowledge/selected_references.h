// The check of a selection of reference documents: at most three different
// documents, all of the selected profile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"

namespace parlune::knowledge {

inline constexpr std::size_t kMaxSelectedReferences = 3;

// An empty selection passes at once. The documents are read only to see that
// they exist; callers that need their texts read them again.
Result<void, lib::AppError> load_selected_references(const db::DbRepo& db, const std::optional<std::string>& profile_id,
                                                     const std::vector<std::string>& ids);

}  // namespace parlune::knowledge
