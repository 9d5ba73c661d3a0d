/*
 * Saves practice runs as JSON snapshots with their profile, plan and start in columns, and keeps a
 * small bank of questions per profile and language. The rules on ownership, limits and duplicates
 * sit mostly in the SQL, and the C++ side reads the outcome from row counts or from the list read
 * back. A single run is rebuilt from its snapshot and then corrected from the columns, while the
 * history takes a few values straight out of the JSON. The bank has one entry point that adds,
 * removes and lists in that order within one transaction.
 */
#include "db/practice.h"

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/column_json.h"
#include "db/db_texts.h"
#include "db/deleted_content.h"
#include "db/sqlite/transaction.h"
#include "records/codec.h"

namespace parlune::db {

namespace {

// The plan is kept only when it exists and belongs to the run's profile; an
// existing run is replaced only while its profile and resolved plan stay.
constexpr std::string_view kSaveRun =
    "INSERT INTO practice_runs (id,profile_id,plan_id,started_at,snapshot) "
    "VALUES (?1,?2,(SELECT id FROM interview_plans WHERE id=?3 AND profile_id IS ?2),?4,?5) "
    "ON CONFLICT(id) DO UPDATE SET snapshot=excluded.snapshot "
    "WHERE practice_runs.profile_id IS excluded.profile_id AND practice_runs.plan_id IS excluded.plan_id";
constexpr std::string_view kSelectRun = "SELECT snapshot,profile_id,plan_id,started_at FROM practice_runs WHERE id=?1";
// The four list queries differ only in their WHERE clause and must keep the same column order,
// because `read_summary` reads them all by position. The limit of 100 applies after the filter, so
// a profile's older runs are not crowded out by those of other profiles.
constexpr std::string_view kListRuns =
    "SELECT id,started_at,json_extract(snapshot,'$.setup.position'),"
    "json_extract(snapshot,'$.setup.company'),json_array_length(snapshot,'$.turns') FROM practice_runs "
    "ORDER BY started_at DESC,id LIMIT 100";
constexpr std::string_view kListRunsOfProfile =
    "SELECT id,started_at,json_extract(snapshot,'$.setup.position'),"
    "json_extract(snapshot,'$.setup.company'),json_array_length(snapshot,'$.turns') FROM practice_runs "
    "WHERE profile_id=?1 ORDER BY started_at DESC,id LIMIT 100";
constexpr std::string_view kListRunsOfPlan =
    "SELECT id,started_at,json_extract(snapshot,'$.setup.position'),"
    "json_extract(snapshot,'$.setup.company'),json_array_length(snapshot,'$.turns') FROM practice_runs "
    "WHERE plan_id=?1 ORDER BY started_at DESC,id LIMIT 100";
constexpr std::string_view kListRunsOfProfileAndPlan =
    "SELECT id,started_at,json_extract(snapshot,'$.setup.position'),"
    "json_extract(snapshot,'$.setup.company'),json_array_length(snapshot,'$.turns') FROM practice_runs "
    "WHERE profile_id=?1 AND plan_id=?2 ORDER BY started_at DESC,id LIMIT 100";
constexpr std::string_view kDeleteRun = "DELETE FROM practice_runs WHERE id=?1";
// The SELECT yields one row or none, so a full bank or a repeated question inserts nothing and
// raises no error. At 99 questions a new one becomes the 100th; at 100 nothing is added. `IS` is
// needed for the profile, since `=` never matches null and a bank without a profile would then
// escape both checks.
constexpr std::string_view kAddBankQuestion =
    "INSERT INTO practice_questions_local (id,profile_id,language,question) SELECT ?1,?2,?3,?4 "
    "WHERE (SELECT count(*) FROM practice_questions_local WHERE profile_id IS ?2 AND language=?3)<100 "
    "AND NOT EXISTS (SELECT 1 FROM practice_questions_local WHERE profile_id IS ?2 AND language=?3 AND question=?4)";
// The id alone is not enough: the question must also lie in the bank of the given profile and
// language, otherwise nothing is removed.
constexpr std::string_view kRemoveBankQuestion =
    "DELETE FROM practice_questions_local WHERE id=?1 AND profile_id IS ?2 AND language=?3";
constexpr std::string_view kListBank =
    "SELECT id,question FROM practice_questions_local WHERE profile_id IS ?1 AND language=?2 ORDER BY rowid DESC";

// The optional columns replace the snapshot's values even when null. A run saved with a plan of
// another profile keeps that plan id in its JSON, but is read back without a plan.
practice::PracticeRun read_run(Row& row) {
  auto run = read_json_column<practice::PracticeRun>(row, 0);
  run.setup.profileId = row.optional_text(1);
  run.setup.planId = row.optional_text(2);
  run.startedAt = row.int64(3);
  return run;
}

// The number of answers is the length of the snapshot's `turns` array, worked out by SQLite, so
// the run itself is not decoded for the list.
PracticeRunSummary read_summary(Row& row) {
  PracticeRunSummary summary;
  summary.id = row.text(0);
  summary.startedAt = row.int64(1);
  summary.position = row.text(2);
  summary.company = row.text(3);
  summary.answerCount = row.uint32(4);
  return summary;
}

practice::PracticeBankQuestion read_bank_question(Row& row) {
  practice::PracticeBankQuestion question;
  question.id = row.text(0);
  question.question = row.text(1);
  return question;
}

}  // namespace

Result<void, DbError> save_practice_run(const DbRepo& db, practice::PracticeRun run) {
  // Serialized before the lambda is built, because the run is moved into it and would have nothing
  // left to write afterwards.
  std::string snapshot = records::to_json_text(run);
  return db.run([run = std::move(run), snapshot = std::move(snapshot)](Connection& c) -> Result<void, DbError> {
    // A plan that does not belong to the run's profile resolves to null. Saving the same run again
    // resolves to null once more, and as the SQL compares with `IS`, null matches null and the
    // snapshot is replaced.
    auto changed = c.execute(kSaveRun, run.id, run.setup.profileId, run.setup.planId, run.startedAt, snapshot);
    if (!changed) return unexpected(std::move(changed.error()));
    // An insert or an allowed update changes one row; 0 means that the stored run has another
    // profile or another resolved plan.
    if (*changed == 0) return unexpected(DbError::not_found(texts::kRunOfAnotherProfile));
    return {};
  });
}

Result<std::optional<practice::PracticeRun>, DbError> get_practice_run(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) { return c.query_first(kSelectRun, read_run, id); });
}

Result<std::vector<PracticeRunSummary>, DbError> list_practice_runs(const DbRepo& db,
                                                                    std::optional<std::string> profile_id,
                                                                    std::optional<std::string> plan_id) {
  return db.run([profile_id = std::move(profile_id), plan_id = std::move(plan_id)](Connection& c) {
    // The case with both filters has to come first, or the profile branch would return early and
    // ignore the plan.
    if (profile_id && plan_id) return c.query_all(kListRunsOfProfileAndPlan, read_summary, *profile_id, *plan_id);
    if (profile_id) return c.query_all(kListRunsOfProfile, read_summary, *profile_id);
    if (plan_id) return c.query_all(kListRunsOfPlan, read_summary, *plan_id);
    return c.query_all(kListRuns, read_summary);
  });
}

Result<std::uint64_t, DbError> delete_practice_run(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) {
    // Unlike the other deletes here, the count is handed to the caller, after it has decided
    // whether the log needs emptying.
    return clear_log_after_delete(c, c.execute(kDeleteRun, id)).map([](int deleted) {
      return static_cast<std::uint64_t>(deleted);
    });
  });
}

Result<std::vector<practice::PracticeBankQuestion>, DbError> practice_bank_local(
    const DbRepo& db, std::optional<std::string> profile_id, std::string language,
    std::optional<std::string> question_to_add, std::optional<std::string> id_to_remove) {
  return db.run([profile_id = std::move(profile_id), language = std::move(language),
                 question_to_add = std::move(question_to_add),
                 id_to_remove = std::move(id_to_remove)](Connection& connection) {
    // One transaction: a failed call leaves the bank as it was.
    return in_transaction(
        connection, [&](Connection& c) -> Result<std::vector<practice::PracticeBankQuestion>, DbError> {
          // Adding comes before removing, so the limit is checked against the bank as it was: with
          // 100 questions, a call that does both adds nothing and leaves 99.
          if (question_to_add) {
            // The count of added rows is not looked at; callers learn from the returned list
            // whether the question went in.
            auto added = c.execute(kAddBankQuestion, base::new_uuid_v4(), profile_id, language, *question_to_add);
            if (!added) return unexpected(std::move(added.error()));
          }
          if (id_to_remove) {
            auto removed = c.execute(kRemoveBankQuestion, *id_to_remove, profile_id, language);
            if (!removed) return unexpected(std::move(removed.error()));
          }
          // Read inside the transaction, so the list shows exactly what the two steps above left
          // behind.
          return c.query_all(kListBank, read_bank_question, profile_id, language);
        });
  });
}

// Trimming comes first so that leading space does not use up the limit: two spaces and `abcd` with
// limit 3 give `abc`. The cut can leave a space at the end, as `ab cd` with limit 3 does. The
// result is a copy and does not depend on the text passed in.
std::string clip_text(std::string_view text, std::size_t limit) {
  return std::string(base::first_chars(base::trim_unicode_space(text), limit));
}

}  // namespace parlune::db
