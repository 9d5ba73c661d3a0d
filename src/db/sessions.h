// The rows of live sessions and their messages (tables `sessions`, `messages`),
// written by the live session and read back by the history pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "records/record.h"

namespace parlune::db {

// One session as the pages receive it (encoded only).
struct SessionRecord {
  std::string id;
  std::string profileId;
  std::string title;
  bool saveTranscript = true;
  bool interrupted = false;  // the session had no end when the program last started
  std::int64_t startedAt = 0;
  std::optional<std::int64_t> endedAt;  // absent while the session runs

  bool operator==(const SessionRecord&) const = default;
};
PARLUNE_RECORD(SessionRecord, id, profileId, title, saveTranscript, interrupted, startedAt, endedAt)

// One stored transcript line or answer as the pages receive it (encoded only).
struct MessageRecord {
  std::int64_t id = 0;
  std::string sessionId;
  std::uint32_t turnSeq = 0;
  std::string role;  // "interviewer", "candidate", "assistant" or "vision"
  std::string content;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::optional<std::uint32_t> sttMs;
  std::optional<std::uint32_t> ttftMs;
  std::optional<std::uint32_t> totalMs;
  std::int64_t createdAt = 0;

  bool operator==(const MessageRecord&) const = default;
};
PARLUNE_RECORD(MessageRecord, id, sessionId, turnSeq, role, content, provider, model, sttMs, ttftMs, totalMs, createdAt)

// What was said (interviewer or candidate), as opposed to an answer.
inline bool is_transcript_role(std::string_view role) { return role == "interviewer" || role == "candidate"; }

struct NewMessage {
  std::string session_id{};
  std::uint32_t turn_seq = 0;
  std::string role{};
  std::string content{};
  std::optional<std::string> provider{};
  std::optional<std::string> model{};
  std::optional<std::uint32_t> stt_ms{};
  std::optional<std::uint32_t> ttft_ms{};
  std::optional<std::uint32_t> total_ms{};
  std::int64_t created_at = 0;
};

// A plain insert: an existing id or an unknown profile fails with the library's constraint error.
Result<void, DbError> create_session(const DbRepo& db, std::string id, std::string profile_id, std::string title,
                                     bool save_transcript, std::int64_t started_at,
                                     std::optional<std::int64_t> ended_at);
Result<std::optional<SessionRecord>, DbError> get_session(const DbRepo& db, std::string id);
// Sets (or replaces) the end; an unknown id changes nothing.
Result<void, DbError> end_session(const DbRepo& db, std::string id, std::int64_t ended_at);
// Newest start first; all profiles without a profile id.
Result<std::vector<SessionRecord>, DbError> list_sessions(const DbRepo& db, std::optional<std::string> profile_id);
// Removes the session and, through the cascades, everything stored with it.
Result<void, DbError> delete_session(const DbRepo& db, std::string id);

// The new message's id, or absent when the session keeps no transcript. A
// failed read of that flag refuses the insert, so a transcript the user asked
// not to keep is never stored; an unknown session fails on the foreign key.
Result<std::optional<std::int64_t>, DbError> insert_message(const DbRepo& db, NewMessage message);
// In turn order, and within a turn in insertion order.
Result<std::vector<MessageRecord>, DbError> list_messages(const DbRepo& db, std::string session_id);

// The bodies of insert_message and list_messages on a connection the caller
// holds, for writes that must share one transaction.
Result<std::optional<std::int64_t>, DbError> insert_message_on(Connection& c, const NewMessage& message);
Result<std::vector<MessageRecord>, DbError> list_messages_on(Connection& c, const std::string& session_id);

// The seven columns read_session_record reads, in its order, for a query that
// names the sessions table `s`; the interrupted flag comes from its own table.
inline constexpr std::string_view kSessionColumns =
    "s.id,s.profile_id,s.title,s.save_transcript,s.started_at,s.ended_at,"
    "EXISTS(SELECT 1 FROM interrupted_sessions WHERE session_id=s.id)";

// Reads the columns of kSessionColumns, starting at first_column.
SessionRecord read_session_record(Row& row, int first_column);

}  // namespace parlune::db
