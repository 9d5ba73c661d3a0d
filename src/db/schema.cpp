#include "db/schema.h"

#include <array>
#include <string_view>

#include "db/sqlite/transaction.h"

namespace parlune::db {

namespace {

// SQLite leaves foreign_keys off by default and keeps it per connection, so it must be set at
// every open or the cascades do nothing. Neither it nor journal_mode can be changed inside a
// transaction, which is why this batch must not be wrapped in one. secure_delete overwrites
// deleted content with zeros.
constexpr std::string_view kPragmas = R"sql(
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA secure_delete = ON;
)sql";

// IF NOT EXISTS skips a table that is already there, so a column added to one of these definitions
// reaches new files only; an existing file needs its own ALTER TABLE. A NULL ended_at means that
// the session is open, which the repair below relies on.
constexpr std::string_view kCoreTables = R"sql(
CREATE TABLE IF NOT EXISTS profiles (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  job_title TEXT NOT NULL,
  resume_content TEXT NOT NULL DEFAULT '',
  resume_digest TEXT NOT NULL DEFAULT '',
  job_description TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  custom_instructions TEXT NOT NULL DEFAULT '',
  notes_language TEXT NOT NULL DEFAULT 'Indonesian',
  answer_language TEXT NOT NULL DEFAULT 'English',
  coding_language TEXT NOT NULL DEFAULT 'Python',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  save_transcript INTEGER NOT NULL DEFAULT 1,
  started_at INTEGER NOT NULL,
  ended_at INTEGER
);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  turn_seq INTEGER NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('interviewer', 'candidate', 'assistant', 'vision')),
  content TEXT NOT NULL,
  provider TEXT,
  model TEXT,
  stt_ms INTEGER,
  ttft_ms INTEGER,
  total_ms INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_messages_session ON messages(session_id, id);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// The partial unique index covers only rows with selected = 1, so a profile can have many
// unselected scripts but at most one selected. Moving the selection therefore has to clear the old
// row before setting the new one.
constexpr std::string_view kTeleprompter = R"sql(
CREATE TABLE IF NOT EXISTS teleprompter_scripts (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  position TEXT NOT NULL DEFAULT '',
  company TEXT NOT NULL DEFAULT '',
  vacancy TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL,
  selected INTEGER NOT NULL DEFAULT 0 CHECK (selected IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_scripts_profile ON teleprompter_scripts(profile_id, updated_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS idx_one_selected_script ON teleprompter_scripts(profile_id) WHERE selected = 1;
)sql";

// The presence of a row is the whole mark; there is no flag to reset.
constexpr std::string_view kInterrupted = R"sql(
CREATE TABLE IF NOT EXISTS interrupted_sessions (
  session_id TEXT PRIMARY KEY REFERENCES sessions(id) ON DELETE CASCADE
);
)sql";

// A plan outlives its company and its introduction script, whose columns become NULL, but not its
// profile.
constexpr std::string_view kInterviews = R"sql(
CREATE TABLE IF NOT EXISTS companies (
  id TEXT PRIMARY KEY,
  payload TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS interview_plans (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  company_id TEXT REFERENCES companies(id) ON DELETE SET NULL,
  introduction_script_id TEXT REFERENCES teleprompter_scripts(id) ON DELETE SET NULL,
  payload TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_interview_profile ON interview_plans(profile_id);
)sql";

// Besides lookups, the index on profile_id spares the cascade a scan of the whole table when a
// profile is deleted.
constexpr std::string_view kKnowledge = R"sql(
CREATE TABLE IF NOT EXISTS knowledge_documents (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_knowledge_profile ON knowledge_documents(profile_id);
)sql";

// Bookmarks, corrections and answer sources are keyed by message_id, so a message has at most one
// of each. A fingerprint is unique within a session, yet may recur in another. A preset may have a
// NULL profile_id, and no profile's deletion removes such a row.
constexpr std::string_view kSessionData = R"sql(
CREATE TABLE IF NOT EXISTS session_context (
  session_id TEXT PRIMARY KEY REFERENCES sessions(id) ON DELETE CASCADE,
  mode TEXT NOT NULL,
  company_id TEXT REFERENCES companies(id) ON DELETE SET NULL,
  company_name TEXT NOT NULL DEFAULT '',
  assistant_json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS message_bookmarks (
  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS transcript_corrections (
  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  original_text TEXT NOT NULL,
  revision INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS answer_sources (
  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS meeting_items (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  fingerprint TEXT NOT NULL,
  payload TEXT NOT NULL,
  UNIQUE(session_id, fingerprint)
);
CREATE INDEX IF NOT EXISTS idx_meeting_items_session ON meeting_items(session_id);
CREATE TABLE IF NOT EXISTS session_presets (
  id TEXT PRIMARY KEY,
  profile_id TEXT REFERENCES profiles(id) ON DELETE CASCADE,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS interview_reminders (
  plan_id TEXT PRIMARY KEY REFERENCES interview_plans(id) ON DELETE CASCADE,
  minutes_before INTEGER NOT NULL,
  enabled INTEGER NOT NULL,
  notified_for INTEGER
);
)sql";

constexpr std::string_view kProfileReviews = R"sql(
CREATE TABLE IF NOT EXISTS profile_reviews (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  payload TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'accepted', 'dismissed'))
);
CREATE INDEX IF NOT EXISTS profile_reviews_session ON profile_reviews(session_id, status);
)sql";

// Runs and questions may belong to no profile, so the full wipe deletes from these tables
// explicitly. Deleting a plan keeps its runs with plan_id set to NULL.
constexpr std::string_view kPractice = R"sql(
CREATE TABLE IF NOT EXISTS practice_runs (
  id TEXT PRIMARY KEY,
  profile_id TEXT REFERENCES profiles(id) ON DELETE CASCADE,
  plan_id TEXT REFERENCES interview_plans(id) ON DELETE SET NULL,
  started_at INTEGER NOT NULL,
  snapshot TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS practice_questions_local (
  id TEXT PRIMARY KEY,
  profile_id TEXT REFERENCES profiles(id) ON DELETE CASCADE,
  language TEXT NOT NULL,
  question TEXT NOT NULL
);
)sql";

// The open-action condition is written exactly as the meeting-item queries
// write it, so that the partial indexes serve them.
constexpr std::string_view kRecentIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_practice_recent ON practice_runs(started_at DESC, id);
CREATE INDEX IF NOT EXISTS idx_practice_profile_recent ON practice_runs(profile_id, started_at DESC, id);
CREATE INDEX IF NOT EXISTS idx_practice_plan_recent ON practice_runs(plan_id, started_at DESC, id);
DROP INDEX IF EXISTS idx_practice_profile;
DROP INDEX IF EXISTS idx_practice_plan;
CREATE INDEX IF NOT EXISTS idx_sessions_profile_recent ON sessions(profile_id, started_at DESC, id);
CREATE INDEX IF NOT EXISTS idx_sessions_recent ON sessions(started_at DESC, id);
CREATE INDEX IF NOT EXISTS idx_meeting_open_recent
  ON meeting_items(json_extract(payload,'$.updatedAt') DESC, id)
  WHERE json_extract(payload,'$.kind')='action'
    AND json_extract(payload,'$.done')=0 AND json_extract(payload,'$.reviewed')=1;
CREATE INDEX IF NOT EXISTS idx_meeting_open_session
  ON meeting_items(session_id)
  WHERE json_extract(payload,'$.kind')='action'
    AND json_extract(payload,'$.done')=0 AND json_extract(payload,'$.reviewed')=1;
)sql";

// When a plan moves from one profile to another, the trigger drops the analyses stored for that
// plan; an update that writes the same profile_id again keeps them.
constexpr std::string_view kJobAnalyses = R"sql(
CREATE TABLE IF NOT EXISTS job_analyses (
  owner TEXT NOT NULL,
  plan_id TEXT NOT NULL REFERENCES interview_plans(id) ON DELETE CASCADE,
  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  snapshot TEXT NOT NULL,
  PRIMARY KEY (owner, plan_id, profile_id)
);
CREATE INDEX IF NOT EXISTS idx_job_analysis_profile ON job_analyses(profile_id);
CREATE TRIGGER IF NOT EXISTS job_analysis_plan_profile_changed
AFTER UPDATE OF profile_id ON interview_plans
WHEN OLD.profile_id <> NEW.profile_id
BEGIN
  DELETE FROM job_analyses WHERE plan_id = NEW.id;
END;
)sql";

// Marking must come first: closing the sessions removes the NULL ends it looks for.
constexpr std::string_view kMarkInterrupted =
    "INSERT OR IGNORE INTO interrupted_sessions (session_id) SELECT id FROM sessions WHERE ended_at IS NULL";
// A session started at 100 with messages at 140 and 180 ends at 180. Without messages it ends at
// 100, and a last message stamped 90 also gives 100, so an end never precedes its start.
constexpr std::string_view kCloseInterrupted =
    "UPDATE sessions SET ended_at = MAX(started_at, COALESCE((SELECT MAX(created_at) FROM messages "
    "WHERE session_id = sessions.id), started_at)) WHERE ended_at IS NULL";

// Takes every session with a NULL end as a leftover, so it must run before the program starts a
// session of its own. The transaction keeps a session from being closed without its mark, and OR
// IGNORE accepts one that is already marked.
Result<void, DbError> repair_interrupted_sessions(Connection& connection) {
  return in_transaction(connection, [](Connection& c) -> Result<void, DbError> {
    if (auto marked = c.execute(kMarkInterrupted); !marked) return unexpected(std::move(marked.error()));
    if (auto closed = c.execute(kCloseInterrupted); !closed) return unexpected(std::move(closed.error()));
    return {};
  });
}

constexpr std::array<std::string_view, 11> kSchemaBatches = {
    kPragmas,     kCoreTables,     kTeleprompter, kInterrupted,   kInterviews,  kKnowledge,
    kSessionData, kProfileReviews, kPractice,     kRecentIndexes, kJobAnalyses,
};

}  // namespace

// Stops at the first failing batch. Batches already applied stay, as no transaction spans them,
// and the next open simply passes over what exists.
Result<void, DbError> migrate_database(Connection& connection) {
  for (std::string_view batch : kSchemaBatches) {
    if (auto applied = connection.execute_batch(batch); !applied) return applied;
  }
  return repair_interrupted_sessions(connection);
}

}  // namespace parlune::db
