/*
 * Searches stored sessions a page at a time, gathers what belongs to one session, and renames a
 * session. The public functions move their arguments into a lambda for DbRepo::run, so the queries
 * work on a Connection with values they own. The row readers take columns by number, so a select
 * list and its reader must change together. Failures travel back as a DbError in the Result, and
 * nothing here keeps state between calls.
 */
#include "db/productivity/history.h"

#include "base/joined_text.h"
#include "base/unicode_text.h"
#include "db/db_texts.h"
#include "db/stored_json.h"

namespace parlune::db {

namespace {

constexpr std::string_view kSelect = "SELECT ";
// instr() takes the text literally: "%" and "_" are no wildcards here.
constexpr std::string_view kSearchHistoryAfterSession =
    ",p.name,COALESCE(c.company_name,''),c.mode,"
    "(SELECT COUNT(*) FROM message_bookmarks b JOIN messages m ON m.id=b.message_id WHERE m.session_id=s.id) "
    "FROM sessions s JOIN profiles p ON p.id=s.profile_id LEFT JOIN session_context c ON c.session_id=s.id "
    "WHERE (?1='' OR instr(lower(s.title),lower(?1))>0 OR instr(lower(p.name),lower(?1))>0 "
    "OR instr(lower(COALESCE(c.company_name,'')),lower(?1))>0 "
    "OR EXISTS(SELECT 1 FROM messages m WHERE m.session_id=s.id AND instr(lower(m.content),lower(?1))>0)) "
    "AND (?2 IS NULL OR s.profile_id=?2) AND (?3 IS NULL OR c.company_id=?3) AND (?4 IS NULL OR c.mode=?4) "
    "AND (?5=0 OR EXISTS(SELECT 1 FROM message_bookmarks b JOIN messages m ON m.id=b.message_id "
    "WHERE m.session_id=s.id)) "
    "ORDER BY s.started_at DESC,s.id LIMIT 100 OFFSET ?6";
// A null ?2, ?3 or ?4 turns its filter off, as do '' for ?1 and 0 for ?5. The LEFT JOIN keeps
// sessions without a context row, but a company or mode filter drops them, since NULL equals
// nothing. ?6 counts sessions, not pages: 100 starts the second page. The session id breaks ties
// in started_at, so equal starts keep one order from page to page.
constexpr std::string_view kSearchHistory = base::joined_text<kSelect, kSessionColumns, kSearchHistoryAfterSession>;
constexpr std::string_view kSessionBookmarks =
    "SELECT b.message_id FROM message_bookmarks b JOIN messages m ON m.id=b.message_id WHERE m.session_id=?1";
constexpr std::string_view kSessionCorrections =
    "SELECT c.message_id,c.original_text,c.revision,c.updated_at FROM transcript_corrections c "
    "JOIN messages m ON m.id=c.message_id WHERE m.session_id=?1";
// The rowid order is the order of first storing, because kUpsertItem in meeting_items.cpp updates
// a row in place.
constexpr std::string_view kSessionItems = "SELECT id,payload FROM meeting_items WHERE session_id=?1 ORDER BY rowid";
constexpr std::string_view kSessionAnswerSources =
    "SELECT a.message_id,a.payload FROM answer_sources a JOIN messages m ON m.id=a.message_id WHERE m.session_id=?1";
constexpr std::string_view kRenameSession = "UPDATE sessions SET title=?1 WHERE id=?2";

HistoryEntry read_entry(Row& row) {
  HistoryEntry entry;
  // The session record takes columns 0 to 6, so the profile name is column 7. A column added to
  // kSessionColumns shifts each number below.
  entry.session = read_session_record(row, 0);
  entry.profileName = row.text(7);
  entry.companyName = row.text(8);
  // A stored mode that does not read leaves the entry without one.
  if (auto stored = row.optional_text(9)) {
    if (auto mode = records::from_json_text<assistant::AssistantMode>(*stored)) entry.mode = *mode;
  }
  entry.bookmarkCount = row.uint32(10);
  return entry;
}

TranscriptCorrection read_correction(Row& row) {
  return TranscriptCorrection{row.int64(0), row.text(1), row.uint32(2), row.int64(3)};
}

Result<productivity::MeetingItem, DbError> read_item(Row& row) {
  return from_stored_json<productivity::MeetingItem>(row.text(1));
}

Result<AnswerSources, DbError> read_answer_sources(Row& row) {
  const auto message_id = row.int64(0);
  // A payload that does not read passes through map as its error; only a good one is joined to its
  // message id.
  return from_stored_json<std::vector<knowledge::RetrievedPassage>>(row.text(1)).map([&](auto sources) {
    return AnswerSources{message_id, std::move(sources)};
  });
}

}  // namespace

Result<std::vector<HistoryEntry>, DbError> search_history(const DbRepo& db, std::string text,
                                                          std::optional<std::string> profile_id,
                                                          std::optional<std::string> company_id,
                                                          std::optional<std::string> mode, bool bookmarked_only,
                                                          std::uint32_t offset) {
  // Text of nothing but white space becomes '', which leaves the text filter off instead of
  // finding nothing.
  return db.run([text = std::string(base::trim_unicode_space(text)), profile_id = std::move(profile_id),
                 company_id = std::move(company_id), mode = std::move(mode), bookmarked_only, offset](Connection& c) {
    return c.query_all(kSearchHistory, read_entry, text, profile_id, company_id, mode, bookmarked_only, offset);
  });
}

Result<SessionDetails, DbError> load_session_details(const DbRepo& db, std::string session_id) {
  // Four reads run one after the other on the same connection. The first that fails ends the load
  // with its error, so the caller gets all four lists or none.
  return db.run([session_id = std::move(session_id)](Connection& c) -> Result<SessionDetails, DbError> {
    SessionDetails details;
    details.sessionId = session_id;
    auto bookmarks = c.query_all(
        kSessionBookmarks, [](Row& row) { return row.int64(0); }, session_id);
    if (!bookmarks) return unexpected(std::move(bookmarks.error()));
    details.bookmarkedMessageIds = std::move(*bookmarks);
    auto corrections = c.query_all(kSessionCorrections, read_correction, session_id);
    if (!corrections) return unexpected(std::move(corrections.error()));
    details.corrections = std::move(*corrections);
    auto items = c.query_all(kSessionItems, read_item, session_id);
    if (!items) return unexpected(std::move(items.error()));
    details.items = std::move(*items);
    auto sources = c.query_all(kSessionAnswerSources, read_answer_sources, session_id);
    if (!sources) return unexpected(std::move(sources.error()));
    details.answerSources = std::move(*sources);
    return details;
  });
}

Result<void, DbError> rename_session(const DbRepo& db, std::string session_id, std::string title) {
  return db.run([session_id = std::move(session_id), title = std::move(title)](Connection& c) -> Result<void, DbError> {
    auto changed = c.execute(kRenameSession, title, session_id);
    if (!changed) return unexpected(std::move(changed.error()));
    // SQLite counts a matched row as changed even if its title stays the same, so renaming to the
    // current title succeeds and only an id without a session ends here.
    if (*changed != 1) return unexpected(DbError::not_found(texts::kSessionNotFound));
    return {};
  });
}

}  // namespace parlune::db
