// Meeting items the user and the AI produce: the check every item passes before
// it is stored, and the reading of the suggestion block an AI answer ends with.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "lib/app_error.h"
#include "productivity/meeting_item_record.h"

namespace parlune::productivity {

// Transcript turn numbers the caller knows to belong to the session.
using TurnNumbers = std::set<std::uint32_t>;

// Nothing when the item may be stored; otherwise the one validation error.
std::optional<lib::AppError> validate_meeting_item(const MeetingItem& item);

// The items of the first <meeting_items>…</meeting_items> block: unreviewed, each
// citing only known turns. A block that does not read whole yields none.
std::vector<MeetingItem> parse_meeting_items(std::string_view answer, std::string_view session_id,
                                             const TurnNumbers& known_turns);

// Nothing for a suggestion citing no turn, an unknown turn, or failing validation.
std::optional<MeetingItem> suggestion_to_item(const Suggestion& suggestion, std::string_view session_id,
                                              const TurnNumbers& known_turns);

}  // namespace parlune::productivity
