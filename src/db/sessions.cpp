/*
 * Stores sessions and their messages and reads them back as records. The public functions run
 * their bodies through DbRepo::run, while the variants ending in _on do the message work on a
 * connection whose lock is already held. A session's save_transcript flag decides whether its
 * messages are written at all. Sessions are listed newest first, messages by turn, and deleting a
 * session takes its messages along through the foreign key.
 */
#include "db/sessions.h"

#include "base/joined_text.h"
#include "db/deleted_content.h"

namespace parlune::db {

namespace {

constexpr std::string_view kInsertSession =
    "INSERT INTO sessions (id, profile_id, title, save_transcript, started_at, ended_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kSelect = "SELECT ";
constexpr std::string_view kFromSessionWithId = " FROM sessions s WHERE s.id = ?1";
constexpr std::string_view kFromSessionsOfProfile =
    " FROM sessions s WHERE s.profile_id = ?1 ORDER BY s.started_at DESC";
constexpr std::string_view kFromAllSessions = " FROM sessions s ORDER BY s.started_at DESC";
// The three session queries share kSessionColumns, whose order read_session_record depends on; a
// change to that list needs the same change there.
constexpr std::string_view kSelectSession = base::joined_text<kSelect, kSessionColumns, kFromSessionWithId>;
constexpr std::string_view kListSessionsOfProfile = base::joined_text<kSelect, kSessionColumns, kFromSessionsOfProfile>;
constexpr std::string_view kListAllSessions = base::joined_text<kSelect, kSessionColumns, kFromAllSessions>;
constexpr std::string_view kEndSession = "UPDATE sessions SET ended_at = ?2 WHERE id = ?1";
constexpr std::string_view kDeleteSession = "DELETE FROM sessions WHERE id = ?1";
constexpr std::string_view kSelectSaveTranscript = "SELECT save_transcript FROM sessions WHERE id = ?1";
constexpr std::string_view kInsertMessage =
    "INSERT INTO messages (session_id, turn_seq, role, content, provider, model, stt_ms, ttft_ms, total_ms, "
    "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
// Sorting by turn first puts a late message back in its place: id 8 of turn 1 comes before id 7 of
// turn 2.
constexpr std::string_view kListMessages =
    "SELECT id, session_id, turn_seq, role, content, provider, model, stt_ms, ttft_ms, total_ms, created_at "
    "FROM messages WHERE session_id = ?1 ORDER BY turn_seq ASC, id ASC";

SessionRecord read_session(Row& row) { return read_session_record(row, 0); }

// The indexes follow the column order of kListMessages. Provider, model and the three timings are
// nullable columns, so they are read as optionals.
MessageRecord read_message(Row& row) {
  MessageRecord message;
  message.id = row.int64(0);
  message.sessionId = row.text(1);
  message.turnSeq = row.uint32(2);
  message.role = row.text(3);
  message.content = row.text(4);
  message.provider = row.optional_text(5);
  message.model = row.optional_text(6);
  message.sttMs = row.optional_uint32(7);
  message.ttftMs = row.optional_uint32(8);
  message.totalMs = row.optional_uint32(9);
  message.createdAt = row.int64(10);
  return message;
}

}  // namespace

// Reads seven consecutive columns, so a query can put columns of its own in front: with
// first_column 3, the id is at 3 and interrupted at 9.
SessionRecord read_session_record(Row& row, int first_column) {
  SessionRecord session;
  session.id = row.text(first_column);
  session.profileId = row.text(first_column + 1);
  session.title = row.text(first_column + 2);
  session.saveTranscript = row.boolean(first_column + 3);
  session.startedAt = row.int64(first_column + 4);
  session.endedAt = row.optional_int64(first_column + 5);
  session.interrupted = row.boolean(first_column + 6);
  return session;
}

// A plain insert, unlike the profile upsert: an id already in use or an unknown profile_id fails
// on a constraint. Without ended_at the session is stored as open.
Result<void, DbError> create_session(const DbRepo& db, std::string id, std::string profile_id, std::string title,
                                     bool save_transcript, std::int64_t started_at,
                                     std::optional<std::int64_t> ended_at) {
  return db.run([=, id = std::move(id), profile_id = std::move(profile_id),
                 title = std::move(title)](Connection& c) -> Result<void, DbError> {
    return c.execute(kInsertSession, id, profile_id, title, save_transcript, started_at, ended_at).map(ignore_count);
  });
}

Result<std::optional<SessionRecord>, DbError> get_session(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) { return c.query_first(kSelectSession, read_session, id); });
}

// An unknown id changes no row and still succeeds; a second call overwrites the earlier end.
Result<void, DbError> end_session(const DbRepo& db, std::string id, std::int64_t ended_at) {
  return db.run([id = std::move(id), ended_at](Connection& c) -> Result<void, DbError> {
    return c.execute(kEndSession, id, ended_at).map(ignore_count);
  });
}

Result<std::vector<SessionRecord>, DbError> list_sessions(const DbRepo& db, std::optional<std::string> profile_id) {
  return db.run([profile_id = std::move(profile_id)](Connection& c) {
    if (profile_id) return c.query_all(kListSessionsOfProfile, read_session, *profile_id);
    return c.query_all(kListAllSessions, read_session);
  });
}

Result<void, DbError> delete_session(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) -> Result<void, DbError> {
    return clear_log_after_delete(c, c.execute(kDeleteSession, id)).map(ignore_count);
  });
}

// Takes the connection lock, which is not recursive, so code already inside a DbRepo::run body has
// to call insert_message_on instead.
Result<std::optional<std::int64_t>, DbError> insert_message(const DbRepo& db, NewMessage message) {
  return db.run([m = std::move(message)](Connection& c) { return insert_message_on(c, m); });
}

Result<std::vector<MessageRecord>, DbError> list_messages(const DbRepo& db, std::string session_id) {
  return db.run([session_id = std::move(session_id)](Connection& c) { return list_messages_on(c, session_id); });
}

// Has three outcomes: an error, nullopt when the session does not save its transcript, or the id
// of the new row.
Result<std::optional<std::int64_t>, DbError> insert_message_on(Connection& c, const NewMessage& m) {
  auto flag = c.query_first(
      kSelectSaveTranscript, [](Row& row) { return row.int64(0); }, m.session_id);
  if (!flag) return unexpected(std::move(flag.error()));
  // The outer optional tells whether the session exists, the inner value is its flag; only a
  // stored 0 skips the insert.
  if (*flag && **flag == 0) return std::nullopt;
  // No row (an unknown session) still inserts: the foreign key refuses it.
  auto inserted = c.execute(kInsertMessage, m.session_id, m.turn_seq, m.role, m.content, m.provider, m.model, m.stt_ms,
                            m.ttft_ms, m.total_ms, m.created_at);
  if (!inserted) return unexpected(std::move(inserted.error()));
  // SQLite keeps this value per connection, so it must be read before another insert runs; the
  // lock held by the caller ensures that.
  return c.last_insert_rowid();
}

Result<std::vector<MessageRecord>, DbError> list_messages_on(Connection& c, const std::string& session_id) {
  return c.query_all(kListMessages, read_message, session_id);
}

}  // namespace parlune::db
