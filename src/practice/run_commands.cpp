/*
 * Serves the practice window's calls for stored runs and the question bank. Each command first has
 * ensure_practice_window judge the label of the calling window, so a refused window gets no
 * further than that. Where a command checks its input, it does so before the database is called,
 * and map_storage_result turns storage failures into application errors. Nothing is kept between
 * calls: the window and the repository arrive as arguments, filled in according to the lists in
 * the registration at the end.
 */
#include "practice/run_commands.h"

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "lib/error_conversions.h"
#include "practice/practice_rules.h"
#include "practice/run_limits.h"

namespace parlune::practice {

Result<void, lib::AppError> practice_save_run(const platform::CallingWindow& window, PracticeRun run,
                                              const db::DbRepo& db) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return allowed;
  // Must come before the clipping only in the sense that neither depends on the other:
  // valid_practice_run does not look at position or company, so a long one is cut below and never
  // refuses the run.
  if (!valid_practice_run(run)) return unexpected(lib::practice_error("invalid"));
  run.setup.position = db::clip_text(run.setup.position, kStoredSetupTextChars);
  run.setup.company = db::clip_text(run.setup.company, kStoredSetupTextChars);
  return lib::map_storage_result(db::save_practice_run(db, std::move(run)));
}

Result<std::vector<db::PracticeRunSummary>, lib::AppError> practice_history(const platform::CallingWindow& window,
                                                                            std::optional<std::string> profile_id,
                                                                            std::optional<std::string> plan_id,
                                                                            const db::DbRepo& db) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  return lib::map_storage_result(db::list_practice_runs(db, std::move(profile_id), std::move(plan_id)));
}

Result<PracticeRun, lib::AppError> practice_get_run(const platform::CallingWindow& window, std::string id,
                                                    const db::DbRepo& db) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  // The result has two layers: the outer one carries a storage failure, the inner optional is
  // empty when no run was found. They end in different errors, and the double star at the end
  // opens both.
  auto run = lib::map_storage_result(db::get_practice_run(db, std::move(id)));
  if (!run) return unexpected(std::move(run.error()));
  if (!*run) return unexpected(lib::practice_error("runMissing"));
  return std::move(**run);
}

Result<void, lib::AppError> practice_delete_run(const platform::CallingWindow& window, std::string id,
                                                const db::DbRepo& db) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return allowed;
  // Runs saved by practice_save_run passed the same UUID test, so this check keeps none of them
  // from being deleted.
  if (!base::is_uuid_text(id)) return unexpected(lib::practice_error("invalid"));
  // Only the error is passed on; success reaches the page without a value.
  auto deleted = lib::map_storage_result(db::delete_practice_run(db, std::move(id)));
  if (!deleted) return unexpected(std::move(deleted.error()));
  return {};
}

Result<std::vector<PracticeBankQuestion>, lib::AppError> practice_bank(
    const platform::CallingWindow& window, std::optional<std::string> profile_id, std::string language,
    std::optional<std::string> add, std::optional<std::string> remove, const db::DbRepo& db) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  if (!is_practice_language(language)) return unexpected(lib::practice_error("invalid"));
  // Both edits are checked before either is made, so a malformed remove id cannot leave the new
  // question added.
  if (add && !valid_practice_question(*add)) return unexpected(lib::practice_error("invalid"));
  if (remove && !base::is_uuid_text(*remove)) return unexpected(lib::practice_error("invalid"));
  // The stored question has no outer white space. An absent add stays absent, which is different
  // from an empty text.
  if (add) *add = std::string(base::trim_unicode_space(*add));
  return lib::map_storage_result(
      db::practice_bank_local(db, std::move(profile_id), std::move(language), std::move(add), std::move(remove)));
}

// The entries after each function fill its parameters by position, so their order must follow the
// signature. The quoted names are the keys the page sends.
void register_practice_run_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  using lib::optional_arg;
  commands.add("practice_save_run", practice_save_run, lib::calling_window, arg<PracticeRun>("run"),
               lib::state<db::DbRepo>);
  commands.add("practice_history", practice_history, lib::calling_window, optional_arg<std::string>("profileId"),
               optional_arg<std::string>("planId"), lib::state<db::DbRepo>);
  commands.add("practice_get_run", practice_get_run, lib::calling_window, arg<std::string>("id"),
               lib::state<db::DbRepo>);
  commands.add("practice_delete_run", practice_delete_run, lib::calling_window, arg<std::string>("id"),
               lib::state<db::DbRepo>);
  // With neither add nor remove the same command only lists the bank.
  commands.add("practice_bank", practice_bank, lib::calling_window, optional_arg<std::string>("profileId"),
               arg<std::string>("language"), optional_arg<std::string>("add"), optional_arg<std::string>("remove"),
               lib::state<db::DbRepo>);
}

}  // namespace parlune::practice
