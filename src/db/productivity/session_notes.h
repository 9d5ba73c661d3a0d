// What is kept beside a stored session's messages: corrections of transcript
// lines, bookmarks, the context the session started with, and the knowledge
// passages behind each answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"

namespace parlune::db {

// Replaces the text of a transcript message (interviewer or candidate) of the
// session, keeping the text from before its first correction and counting the
// revisions; the same text again writes nothing.
Result<void, DbError> correct_transcript(const DbRepo& db, std::string session_id, std::int64_t message_id,
                                         std::string text);
Result<void, DbError> set_message_bookmark(const DbRepo& db, std::string session_id, std::int64_t message_id,
                                           bool bookmarked);
// The last stored interviewer message of the turn.
Result<std::optional<std::int64_t>, DbError> find_turn_message(const DbRepo& db, std::string session_id,
                                                               std::uint32_t turn_seq);
// `mode` is the mode's JSON text (quotes included); a second call replaces the row.
Result<void, DbError> save_session_context(const DbRepo& db, std::string session_id, std::string mode,
                                           std::optional<std::string> company_id, std::string company_name,
                                           std::string assistant_json);
Result<std::optional<assistant::AssistantConfig>, DbError> get_session_context(const DbRepo& db,
                                                                               std::string session_id);
// `payload` is the JSON array of the answer's passages; a second call replaces them.
Result<void, DbError> save_answer_sources(const DbRepo& db, std::int64_t message_id, std::string payload);
// Its body on a connection the caller holds.
Result<void, DbError> save_answer_sources_on(Connection& c, std::int64_t message_id, const std::string& payload);

}  // namespace parlune::db
