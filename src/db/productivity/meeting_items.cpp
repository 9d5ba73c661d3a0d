/*
 * Stores, deletes and completes the items of a session and lists open actions across sessions.
 * Both ways of saving end in save_in_session, which runs all its checks before the one statement
 * that writes. An item lives as a JSON payload beside its id, session and fingerprint; completing
 * an action and listing open ones reach into that JSON with SQLite's JSON functions. The field
 * names in those SQL paths must therefore match the names the payload is serialised with.
 */
#include "db/productivity/meeting_items.h"

#include "base/joined_text.h"
#include "base/unicode_text.h"
#include "db/db_texts.h"
#include "db/deleted_content.h"
#include "db/stored_json.h"
#include "records/codec.h"

namespace parlune::db {

namespace {

constexpr std::string_view kSessionKeepsTranscript =
    "SELECT EXISTS(SELECT 1 FROM sessions WHERE id=?1 AND save_transcript=1)";
constexpr std::string_view kTurnHasTranscript =
    "SELECT EXISTS(SELECT 1 FROM messages WHERE session_id=?1 AND turn_seq=?2 AND role IN ('interviewer','candidate'))";
constexpr std::string_view kCountItems = "SELECT COUNT(*) FROM meeting_items WHERE session_id=?1";
constexpr std::string_view kItemInSession = "SELECT EXISTS(SELECT 1 FROM meeting_items WHERE id=?1 AND session_id=?2)";
// OR IGNORE covers a clash on the fingerprint as well as on the id: either way the stored row
// stays untouched and the statement succeeds.
constexpr std::string_view kInsertSuggestion =
    "INSERT OR IGNORE INTO meeting_items(id,session_id,fingerprint,payload) VALUES(?1,?2,?3,?4)";
constexpr std::string_view kItemSession = "SELECT session_id FROM meeting_items WHERE id=?1";
// Only a clash on the id turns into an update, and it replaces the payload alone. An item whose
// text is edited later keeps the fingerprint of its first text, so that first text still blocks
// the same suggestion.
constexpr std::string_view kUpsertItem =
    "INSERT INTO meeting_items(id,session_id,fingerprint,payload) VALUES(?1,?2,?3,?4) "
    "ON CONFLICT(id) DO UPDATE SET payload=excluded.payload";
constexpr std::string_view kDeleteItem = "DELETE FROM meeting_items WHERE id=?1 AND session_id=?2";
// json('true') stores a JSON boolean, where a bare 'true' would become a string. json_extract
// gives 1 for JSON true and 0 for false, hence the comparisons with numbers. An action already
// done still matches, so completing it twice is no error.
constexpr std::string_view kCompleteAction =
    "UPDATE meeting_items SET payload=json_set(payload,'$.done',json('true')) "
    "WHERE session_id=?1 AND id=?2 AND json_extract(payload,'$.kind')='action' "
    "AND json_extract(payload,'$.reviewed')=1";
// Both listings use the expressions of the partial indexes on open actions.
// Without a profile the items come from idx_meeting_open_recent in order; with
// one, the CROSS JOIN keeps SQLite from reordering: the profile's sessions
// first (idx_sessions_profile_recent), then their open items (idx_meeting_open_session).
constexpr std::string_view kSelectItemAndSession = "SELECT m.payload,";
constexpr std::string_view kFromOpenActions =
    " FROM meeting_items m JOIN sessions s ON s.id=m.session_id "
    "WHERE json_extract(m.payload,'$.kind')='action' "
    "AND json_extract(m.payload,'$.done')=0 AND json_extract(m.payload,'$.reviewed')=1 "
    "ORDER BY json_extract(m.payload,'$.updatedAt') DESC,m.id LIMIT 100";
constexpr std::string_view kFromOpenActionsOfProfile =
    " FROM sessions s CROSS JOIN meeting_items m ON m.session_id=s.id "
    "WHERE json_extract(m.payload,'$.kind')='action' "
    "AND json_extract(m.payload,'$.done')=0 AND json_extract(m.payload,'$.reviewed')=1 AND s.profile_id=?1 "
    "ORDER BY json_extract(m.payload,'$.updatedAt') DESC,m.id LIMIT 100";
// The payload is column 0 and the session's columns start at 1, the layout read_open_action relies
// on in both listings.
constexpr std::string_view kOpenActions = base::joined_text<kSelectItemAndSession, kSessionColumns, kFromOpenActions>;
constexpr std::string_view kOpenActionsOfProfile =
    base::joined_text<kSelectItemAndSession, kSessionColumns, kFromOpenActionsOfProfile>;

Result<void, DbError> refuse(const char* text) { return unexpected(DbError::not_found(text)); }

Result<OpenMeetingAction, DbError> read_open_action(Row& row) {
  auto session = read_session_record(row, 1);
  return from_stored_json<productivity::MeetingItem>(row.text(0)).map([&](auto item) {
    return OpenMeetingAction{std::move(item), std::move(session)};
  });
}

struct StoredItem {
  productivity::MeetingItem item;
  std::string payload;
  std::string fingerprint;
};

// Returns at the first check that fails, with nothing written. The session must exist and keep its
// transcript, the referenced turns must be in it, and there must be room for the item.
Result<void, DbError> save_in_session(Connection& c, const StoredItem& stored, bool only_if_new) {
  const auto& item = stored.item;
  auto keeps_transcript = c.query_integer(kSessionKeepsTranscript, item.sessionId);
  if (!keeps_transcript) return unexpected(std::move(keeps_transcript.error()));
  if (*keeps_transcript == 0) return refuse(texts::kItemNeedsStoredTranscript);

  // A turn counts only if an interviewer or candidate message carries it; a turn holding just
  // other roles is refused. An item without references skips this loop.
  for (std::uint32_t turn : item.references) {
    auto has_transcript = c.query_integer(kTurnHasTranscript, item.sessionId, turn);
    if (!has_transcript) return unexpected(std::move(has_transcript.error()));
    if (*has_transcript == 0) return refuse(texts::kItemReferenceNotInSession);
  }

  auto count = c.query_integer(kCountItems, item.sessionId);
  if (!count) return unexpected(std::move(count.error()));
  // A full session still accepts saves of items it already holds: with 500 stored, an edit of one
  // of them goes on, while an unknown id is refused.
  if (*count >= kMaxItemsPerSession) {
    auto already_here = c.query_integer(kItemInSession, item.id, item.sessionId);
    if (!already_here) return unexpected(std::move(already_here.error()));
    if (*already_here == 0) return refuse(texts::kItemLimitReached);
  }

  if (only_if_new) {
    return c.execute(kInsertSuggestion, item.id, item.sessionId, stored.fingerprint, stored.payload).map(ignore_count);
  }
  // The upsert matches on the id alone and leaves session_id as it is. Without this check, a save
  // for one session could overwrite the payload of an item in another. The suggestion path above
  // needs no such check, as it never changes a stored row.
  auto owner = c.query_first(
      kItemSession, [](Row& row) { return row.text(0); }, item.id);
  if (!owner) return unexpected(std::move(owner.error()));
  if (*owner && **owner != item.sessionId) return refuse(texts::kItemOfAnotherSession);
  return c.execute(kUpsertItem, item.id, item.sessionId, stored.fingerprint, stored.payload).map(ignore_count);
}

}  // namespace

std::string meeting_item_fingerprint(const productivity::MeetingItem& item) {
  std::string kind(records::variant_name(item.kind));
  // Raises the first letter by ASCII arithmetic, which holds only for a kind name starting with a
  // to z: for 'a', 97 - 97 + 65 gives 'A'.
  if (!kind.empty()) kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
  // Two texts that differ only in case or in the width of their gaps get one fingerprint, while
  // the same text under another kind gets its own.
  return kind + ":" + base::to_lower_full(base::collapse_unicode_space(item.text));
}

Result<void, DbError> save_meeting_items(const DbRepo& db, productivity::MeetingItem item, bool only_if_new) {
  // The JSON and the fingerprint are made before the lambda is handed over, so the work on the
  // connection is left with queries only.
  StoredItem stored{item, to_stored_json(item), meeting_item_fingerprint(item)};
  return db.run(
      [stored = std::move(stored), only_if_new](Connection& c) { return save_in_session(c, stored, only_if_new); });
}

Result<void, DbError> save_meeting_item_on(Connection& c, const productivity::MeetingItem& item, bool only_if_new) {
  return save_in_session(c, StoredItem{item, to_stored_json(item), meeting_item_fingerprint(item)}, only_if_new);
}

Result<void, DbError> delete_meeting_item(const DbRepo& db, std::string session_id, std::string id) {
  return db.run([session_id = std::move(session_id), id = std::move(id)](Connection& c) -> Result<void, DbError> {
    // Both ids must match, so an item id paired with the wrong session deletes nothing and still
    // succeeds.
    return clear_log_after_delete(c, c.execute(kDeleteItem, id, session_id)).map(ignore_count);
  });
}

Result<void, DbError> complete_meeting_action(const DbRepo& db, std::string session_id, std::string id) {
  return db.run([session_id = std::move(session_id), id = std::move(id)](Connection& c) -> Result<void, DbError> {
    auto changed = c.execute(kCompleteAction, session_id, id);
    if (!changed) return unexpected(std::move(changed.error()));
    // No row changed means the id is unknown in this session, the item is not an action, or it is
    // not yet reviewed; the three cases share one error.
    if (*changed == 0) return refuse(texts::kActionNotFound);
    return {};
  });
}

Result<std::vector<OpenMeetingAction>, DbError> list_open_actions(const DbRepo& db,
                                                                  std::optional<std::string> profile_id) {
  return db.run([profile_id = std::move(profile_id)](Connection& c) {
    if (profile_id) return c.query_all(kOpenActionsOfProfile, read_open_action, *profile_id);
    return c.query_all(kOpenActions, read_open_action);
  });
}

}  // namespace parlune::db
