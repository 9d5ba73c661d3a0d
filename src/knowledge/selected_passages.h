// The passages of the documents a user selected for an answer: the selection
// checked, the documents read and ranked off the caller's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/repo.h"
#include "knowledge/retrieval.h"
#include "lib/app_error.h"

namespace parlune::knowledge {

// The answer generation's entry: checks the selection, reads the documents and
// ranks them on the blocking pool.
Result<std::vector<RetrievedPassage>, lib::AppError> retrieve_selected_passages(
    const db::DbRepo& db, const std::optional<std::string>& profile_id, const std::vector<std::string>& ids,
    std::string_view query);

}  // namespace parlune::knowledge
