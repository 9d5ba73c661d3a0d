// The history pages' reads: the search over stored sessions page by page, what
// was added to one session afterwards, and renaming a session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "db/sessions.h"
#include "knowledge/retrieved_passage_record.h"
#include "productivity/meeting_item_record.h"
#include "records/record.h"

namespace parlune::db {

// The search request of the history page; every key may be absent.
struct HistoryQuery {
  std::string text;
  std::optional<std::string> profileId;
  std::optional<std::string> companyId;
  std::optional<assistant::AssistantMode> mode;
  bool bookmarkedOnly = false;
  std::uint32_t offset = 0;

  bool operator==(const HistoryQuery&) const = default;
};
PARLUNE_RECORD(HistoryQuery, text, profileId, companyId, mode, bookmarkedOnly, offset)
constexpr records::Rules json_rules(const HistoryQuery*) { return {.whole_default = true}; }

struct HistoryEntry {
  SessionRecord session;
  std::string profileName;
  std::string companyName;                       // empty without a stored context
  std::optional<assistant::AssistantMode> mode;  // none without a readable stored context
  std::uint32_t bookmarkCount = 0;

  bool operator==(const HistoryEntry&) const = default;
};
PARLUNE_RECORD(HistoryEntry, session, profileName, companyName, mode, bookmarkCount)

struct TranscriptCorrection {
  std::int64_t messageId = 0;
  std::string originalText;  // the text before the first correction
  std::uint32_t revision = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const TranscriptCorrection&) const = default;
};
PARLUNE_RECORD(TranscriptCorrection, messageId, originalText, revision, updatedAt)

struct AnswerSources {
  std::int64_t messageId = 0;
  std::vector<knowledge::RetrievedPassage> sources;

  bool operator==(const AnswerSources&) const = default;
};
PARLUNE_RECORD(AnswerSources, messageId, sources)

struct SessionDetails {
  std::string sessionId;
  std::vector<std::int64_t> bookmarkedMessageIds;
  std::vector<TranscriptCorrection> corrections;
  std::vector<productivity::MeetingItem> items;  // in the order first stored
  std::vector<AnswerSources> answerSources;

  bool operator==(const SessionDetails&) const = default;
};
PARLUNE_RECORD(SessionDetails, sessionId, bookmarkedMessageIds, corrections, items, answerSources)

// At most one page of sessions, newest start first. The text (trimmed here) is
// looked for literally, ASCII letters in either case, in the title, the
// profile name, the stored company name and every message; `mode` is the
// mode's stored JSON text.
Result<std::vector<HistoryEntry>, DbError> search_history(const DbRepo& db, std::string text,
                                                          std::optional<std::string> profile_id,
                                                          std::optional<std::string> company_id,
                                                          std::optional<std::string> mode, bool bookmarked_only,
                                                          std::uint32_t offset);
// An unknown session gives its id with four empty lists.
Result<SessionDetails, DbError> load_session_details(const DbRepo& db, std::string session_id);
Result<void, DbError> rename_session(const DbRepo& db, std::string session_id, std::string title);

}  // namespace parlune::db
