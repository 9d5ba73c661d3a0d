// The practice window's stored runs and its own question bank.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/practice.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/command_registry.h"
#include "platform/page_call.h"
#include "practice/practice_questions_record.h"
#include "practice/practice_run_record.h"

namespace parlune::practice {

// A run outside the limits of valid_practice_run is refused as "invalid". Position and company are
// the exception: they are cut to kStoredSetupTextChars instead.
Result<void, lib::AppError> practice_save_run(const platform::CallingWindow& window, PracticeRun run,
                                              const db::DbRepo& db);
// Gives summaries only; practice_get_run fetches one run in full. Both ids are optional and go to
// the database as they came.
Result<std::vector<db::PracticeRunSummary>, lib::AppError> practice_history(const platform::CallingWindow& window,
                                                                            std::optional<std::string> profile_id,
                                                                            std::optional<std::string> plan_id,
                                                                            const db::DbRepo& db);
// An id without a stored run is the error "runMissing", never an empty success.
Result<PracticeRun, lib::AppError> practice_get_run(const platform::CallingWindow& window, std::string id,
                                                    const db::DbRepo& db);
// An id that is not UUID text is refused as "invalid" before the database is called.
Result<void, lib::AppError> practice_delete_run(const platform::CallingWindow& window, std::string id,
                                                const db::DbRepo& db);
// Adds, then removes, then lists the bank of the profile and language.
Result<std::vector<PracticeBankQuestion>, lib::AppError> practice_bank(
    const platform::CallingWindow& window, std::optional<std::string> profile_id, std::string language,
    std::optional<std::string> add, std::optional<std::string> remove, const db::DbRepo& db);

// The page supplies only the named arguments; the calling window and the repository come from the
// registry.
void register_practice_run_commands(lib::CommandRegistry& commands);

}  // namespace parlune::practice
