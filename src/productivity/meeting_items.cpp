/*
 * Extracts the meeting items an AI answer proposes between two tags and checks items before they
 * are stored. Parsing fails softly: an unusable block gives an empty list, and an unusable
 * suggestion is skipped while the others are kept. Suggestions pass the same validation as items
 * saved by the user.
 */
#include "productivity/meeting_items.h"

#include <algorithm>

#include "base/clock.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "productivity/history_texts.h"
#include "records/codec.h"

namespace parlune::productivity {
namespace {

constexpr std::string_view kOpenTag = "<meeting_items>";
constexpr std::string_view kCloseTag = "</meeting_items>";
constexpr std::size_t kMaxBlockBytes = 24000;
constexpr std::size_t kMaxSuggestionsRead = 30;

constexpr std::size_t kMaxTextBytes = 3000;
constexpr std::size_t kMaxOwnerBytes = 300;
constexpr std::size_t kMaxDueDateBytes = 200;
constexpr std::size_t kMaxReferences = 20;

}  // namespace

// An empty optional means the item is valid, so callers treat a present value as the refusal.
std::optional<lib::AppError> validate_meeting_item(const MeetingItem& item) {
  const bool valid = base::is_uuid_text(item.id) && !item.sessionId.empty() &&
                     !base::trim_unicode_space(item.text).empty() && item.text.size() <= kMaxTextBytes &&
                     item.owner.size() <= kMaxOwnerBytes && item.dueDate.size() <= kMaxDueDateBytes &&
                     item.references.size() <= kMaxReferences;
  if (valid) return std::nullopt;
  return lib::refusal(kItemInvalid);
}

std::optional<MeetingItem> suggestion_to_item(const Suggestion& suggestion, std::string_view session_id,
                                              const TurnNumbers& known_turns) {
  // Needed before the next check, because all_of is true for an empty range and would let a
  // suggestion without any source turn through.
  if (suggestion.references.empty()) return std::nullopt;
  // One unknown turn rejects the whole suggestion: with turns 1 to 4 known, references 2 and 9
  // yield no item.
  const bool all_known =
      std::ranges::all_of(suggestion.references, [&](std::uint32_t turn) { return known_turns.contains(turn); });
  if (!all_known) return std::nullopt;
  MeetingItem item{
      .id = base::new_uuid_v4(),
      .sessionId = std::string(session_id),
      .kind = suggestion.kind,
      .text = suggestion.text,
      .owner = suggestion.owner,
      .dueDate = suggestion.dueDate,
      .done = false,
      .reviewed = false,
      .references = suggestion.references,
      .updatedAt = base::now_unix_millis(),
  };
  if (validate_meeting_item(item)) return std::nullopt;
  return item;
}

std::vector<MeetingItem> parse_meeting_items(std::string_view answer, std::string_view session_id,
                                             const TurnNumbers& known_turns) {
  const auto open = answer.find(kOpenTag);
  if (open == std::string_view::npos) return {};
  const auto body_start = open + kOpenTag.size();
  // Searching from the body start ignores a closing tag that stands before the opening one. In
  // "ok<meeting_items>[]</meeting_items>" the tag opens at 2, the body starts at 17 and closes at
  // 19, leaving "[]".
  const auto close = answer.find(kCloseTag, body_start);
  if (close == std::string_view::npos) return {};
  const auto block = answer.substr(body_start, close - body_start);
  if (block.size() > kMaxBlockBytes) return {};

  const auto suggestions = records::from_json_text<std::vector<Suggestion>>(block);
  if (!suggestions) return {};
  std::vector<MeetingItem> items;
  // The cap counts suggestions read, not items kept: of 42 the first 30 are tried, and rejected
  // ones are not replaced by later ones.
  const auto read = std::min(suggestions->size(), kMaxSuggestionsRead);
  for (std::size_t i = 0; i < read; ++i) {
    if (auto item = suggestion_to_item((*suggestions)[i], session_id, known_turns)) items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace parlune::productivity
