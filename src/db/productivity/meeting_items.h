// The meeting items of stored sessions (table `meeting_items`): at most 500 per
// session, no two with one fingerprint, and the open follow-ups across sessions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "db/sessions.h"
#include "productivity/meeting_item_record.h"
#include "records/record.h"

namespace parlune::db {

inline constexpr std::int64_t kMaxItemsPerSession = 500;

// An open follow-up and the session it belongs to.
struct OpenMeetingAction {
  productivity::MeetingItem item;
  SessionRecord session;

  bool operator==(const OpenMeetingAction&) const = default;
};
PARLUNE_RECORD(OpenMeetingAction, item, session)

// The kind with a capital first letter, a colon, and the text with its white
// space collapsed and fully lower-cased ("Action:kirim deck").
std::string meeting_item_fingerprint(const productivity::MeetingItem& item);

// Stores one item of its session. With `only_if_new` (an AI suggestion) a known
// id or fingerprint is silently dropped; otherwise (a user's save) a stored item
// gets its new payload and keeps its place and first fingerprint.
Result<void, DbError> save_meeting_items(const DbRepo& db, productivity::MeetingItem item, bool only_if_new);
// Its body on a connection the caller holds, the item serialised there.
Result<void, DbError> save_meeting_item_on(Connection& c, const productivity::MeetingItem& item, bool only_if_new);
// Deleting nothing is no error.
Result<void, DbError> delete_meeting_item(const DbRepo& db, std::string session_id, std::string id);
// Marks a confirmed action of the session done, in place.
Result<void, DbError> complete_meeting_action(const DbRepo& db, std::string session_id, std::string id);
// The 100 most recently updated confirmed actions not done, ties by item id.
Result<std::vector<OpenMeetingAction>, DbError> list_open_actions(const DbRepo& db,
                                                                  std::optional<std::string> profile_id);

}  // namespace parlune::db
