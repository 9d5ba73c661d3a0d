/*
 * Records what is added to a session's messages: corrected transcript text, bookmarks and the
 * sources of answers, along with the assistant context the session ran with. history.cpp reads
 * most of this back, so the JSON written here must be of the types its readers parse. Where a
 * statement names a message by id alone, correct_transcript and set_message_bookmark first check
 * that the message belongs to the given session. The context and the answer sources are replaced
 * whole, with no trace of the earlier row.
 */
#include "db/productivity/session_notes.h"

#include "base/clock.h"
#include "db/db_texts.h"
#include "db/sqlite/transaction.h"
#include "db/stored_json.h"

namespace parlune::db {

namespace {

constexpr std::string_view kSelectTranscriptText =
    "SELECT content FROM messages WHERE session_id=?1 AND id=?2 AND role IN ('interviewer','candidate')";
// Only the insert stores original_text. Correcting "a" to "b" and then "c" first stores "a" with
// revision 1; the second call passes "b", but the conflict branch ignores it and only raises the
// revision to 2.
constexpr std::string_view kUpsertCorrection =
    "INSERT INTO transcript_corrections(message_id,original_text,revision,updated_at) VALUES(?1,?2,1,?3) "
    "ON CONFLICT(message_id) DO UPDATE SET revision=revision+1,updated_at=excluded.updated_at";
constexpr std::string_view kUpdateContent = "UPDATE messages SET content=?1 WHERE id=?2";
constexpr std::string_view kMessageInSession = "SELECT EXISTS(SELECT 1 FROM messages WHERE id=?1 AND session_id=?2)";
constexpr std::string_view kAddBookmark = "INSERT OR IGNORE INTO message_bookmarks(message_id) VALUES(?1)";
constexpr std::string_view kRemoveBookmark = "DELETE FROM message_bookmarks WHERE message_id=?1";
// If several interviewer messages share the turn, the one with the highest id is taken.
constexpr std::string_view kFindTurnMessage =
    "SELECT id FROM messages WHERE session_id=?1 AND turn_seq=?2 AND role='interviewer' ORDER BY id DESC LIMIT 1";
// mode and the company columns stand beside the full JSON so that the history search can filter on
// them in SQL. REPLACE drops the old row, so all five values must be given each time.
constexpr std::string_view kSaveContext =
    "INSERT OR REPLACE INTO session_context(session_id,mode,company_id,company_name,assistant_json) "
    "VALUES(?1,?2,?3,?4,?5)";
constexpr std::string_view kSelectContext = "SELECT assistant_json FROM session_context WHERE session_id=?1";
constexpr std::string_view kSaveAnswerSources =
    "INSERT OR REPLACE INTO answer_sources(message_id,payload) VALUES(?1,?2)";

}  // namespace

Result<void, DbError> correct_transcript(const DbRepo& db, std::string session_id, std::int64_t message_id,
                                         std::string text) {
  return db.run([session_id = std::move(session_id), message_id, text = std::move(text)](Connection& c) {
    // The old text is read, kept and overwritten in one transaction, so a message cannot end up
    // changed without a record of its first text.
    return in_transaction(c, [&](Connection& t) -> Result<void, DbError> {
      auto current = t.query_first(
          kSelectTranscriptText, [](Row& row) { return row.text(0); }, session_id, message_id);
      if (!current) return unexpected(std::move(current.error()));
      // An unknown message, one of another session and one with a role other than interviewer or
      // candidate all end here.
      if (!*current) return unexpected(DbError::not_found(texts::kOnlyTranscriptsCorrectable));
      // Saving unchanged text writes nothing, so the revision and its time move only with a real
      // change.
      if (**current == text) return {};
      if (auto kept = t.execute(kUpsertCorrection, message_id, **current, base::now_unix_millis()); !kept) {
        return unexpected(std::move(kept.error()));
      }
      // The update needs no session id, because the select above has already tied this message to
      // the session.
      return t.execute(kUpdateContent, text, message_id).map(ignore_count);
    });
  });
}

Result<void, DbError> set_message_bookmark(const DbRepo& db, std::string session_id, std::int64_t message_id,
                                           bool bookmarked) {
  return db.run([session_id = std::move(session_id), message_id, bookmarked](Connection& c) -> Result<void, DbError> {
    auto exists = c.query_integer(kMessageInSession, message_id, session_id);
    if (!exists) return unexpected(std::move(exists.error()));
    if (*exists == 0) return unexpected(DbError::not_found(texts::kMessageNotInSession));
    // Both statements may be repeated: adding a bookmark that exists is ignored, and removing one
    // that does not deletes no row.
    return c.execute(bookmarked ? kAddBookmark : kRemoveBookmark, message_id).map(ignore_count);
  });
}

Result<std::optional<std::int64_t>, DbError> find_turn_message(const DbRepo& db, std::string session_id,
                                                               std::uint32_t turn_seq) {
  // A turn without an interviewer message gives an empty optional, not an error.
  return db.run([session_id = std::move(session_id), turn_seq](Connection& c) {
    return c.query_first(
        kFindTurnMessage, [](Row& row) { return row.int64(0); }, session_id, turn_seq);
  });
}

Result<void, DbError> save_session_context(const DbRepo& db, std::string session_id, std::string mode,
                                           std::optional<std::string> company_id, std::string company_name,
                                           std::string assistant_json) {
  // mode must be the mode's JSON text: read_entry in history.cpp parses it as JSON, and the search
  // compares it with a filter in the same form.
  return db.run([=, session_id = std::move(session_id), mode = std::move(mode), company_id = std::move(company_id),
                 company_name = std::move(company_name),
                 assistant_json = std::move(assistant_json)](Connection& c) -> Result<void, DbError> {
    return c.execute(kSaveContext, session_id, mode, company_id, company_name, assistant_json).map(ignore_count);
  });
}

Result<std::optional<assistant::AssistantConfig>, DbError> get_session_context(const DbRepo& db,
                                                                               std::string session_id) {
  return db.run([session_id = std::move(session_id)](
                    Connection& c) -> Result<std::optional<assistant::AssistantConfig>, DbError> {
    auto stored = c.query_first(
        kSelectContext, [](Row& row) { return row.text(0); }, session_id);
    if (!stored) return unexpected(std::move(stored.error()));
    // No stored context is a normal, empty result. A context that is stored but does not read
    // comes back as an error from the parse below, so callers can tell the two apart.
    if (!*stored) return std::nullopt;
    return from_stored_json<assistant::AssistantConfig>(std::move(**stored)).map([](auto config) {
      return std::optional(std::move(config));
    });
  });
}

Result<void, DbError> save_answer_sources(const DbRepo& db, std::int64_t message_id, std::string payload) {
  return db.run([message_id, payload = std::move(payload)](Connection& c) {
    return save_answer_sources_on(c, message_id, payload);
  });
}

// Takes a connection the caller already holds, so the write can join other work on it. A second
// save for the same message replaces its whole list of sources.
Result<void, DbError> save_answer_sources_on(Connection& c, std::int64_t message_id, const std::string& payload) {
  return c.execute(kSaveAnswerSources, message_id, payload).map(ignore_count);
}

}  // namespace parlune::db
