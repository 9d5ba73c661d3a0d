// Saved practice runs (table `practice_runs`) and the user's own practice
// questions (table `practice_questions_local`, at most 100 per profile and language).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "practice/practice_questions_record.h"
#include "practice/practice_run_record.h"
#include "records/record.h"

namespace parlune::db {

// One row of the run history.
struct PracticeRunSummary {
  std::string id;
  std::string position;
  std::string company;
  std::int64_t startedAt = 0;
  std::uint32_t answerCount = 0;  // every turn of the run

  bool operator==(const PracticeRunSummary&) const = default;
};
PARLUNE_RECORD(PracticeRunSummary, id, position, company, startedAt, answerCount)

// The first save fixes the run's profile, its plan (kept only when the plan
// belongs to that profile) and its start; later saves replace the snapshot.
Result<void, DbError> save_practice_run(const DbRepo& db, practice::PracticeRun run);
// The profile, plan and start of the row win over the snapshot's.
Result<std::optional<practice::PracticeRun>, DbError> get_practice_run(const DbRepo& db, std::string id);
// The newest 100 runs, optionally of one profile and/or one plan.
Result<std::vector<PracticeRunSummary>, DbError> list_practice_runs(const DbRepo& db,
                                                                    std::optional<std::string> profile_id,
                                                                    std::optional<std::string> plan_id);
// The number of rows deleted (0 or 1).
Result<std::uint64_t, DbError> delete_practice_run(const DbRepo& db, std::string id);

// Adds a question (unless the bank is full or holds the same text), then
// removes one by id, then gives the bank of that profile and language, the
// last added first, all in one transaction. No profile is a bank of its own.
Result<std::vector<practice::PracticeBankQuestion>, DbError> practice_bank_local(
    const DbRepo& db, std::optional<std::string> profile_id, std::string language,
    std::optional<std::string> question_to_add, std::optional<std::string> id_to_remove);

// Without white space at either end, then cut after `limit` characters.
std::string clip_text(std::string_view text, std::size_t limit);

}  // namespace parlune::db
