/*
 * Turns the ids a user picked and a query into ranked excerpts. The selection is checked first,
 * then the documents are read again for their texts, and the ranking runs on the task pool with
 * its own copies of everything it needs. Failures come back as an AppError.
 */
#include "knowledge/selected_passages.h"

#include "base/unicode_text.h"
#include "db/knowledge.h"
#include "knowledge/knowledge_texts.h"
#include "knowledge/selected_references.h"
#include "lib/error_conversions.h"
#include "rt/task_pool.h"

namespace parlune::knowledge {

Result<std::vector<RetrievedPassage>, lib::AppError> retrieve_selected_passages(
    const db::DbRepo& db, const std::optional<std::string>& profile_id, const std::vector<std::string>& ids,
    std::string_view query) {
  // This check has to come first: for a non-empty selection it refuses a missing profile, which is
  // what makes the dereference of profile_id below valid.
  if (auto checked = load_selected_references(db, profile_id, ids); !checked) {
    return unexpected(std::move(checked.error()));
  }
  // An empty selection passes the check even without a profile, so it must return before
  // profile_id is dereferenced.
  if (ids.empty()) return std::vector<RetrievedPassage>{};
  auto documents = lib::map_storage_result(db::get_knowledge_by_ids(db, *profile_id, ids));
  if (!documents) return unexpected(std::move(documents.error()));
  // The cut copy is owned by the task, so the work on the pool holds no view into the caller's
  // query.
  std::string cut_query(base::first_chars(query, kQueryChars));
  auto retrieved = rt::try_run_blocking([documents = std::move(*documents), cut_query = std::move(cut_query)] {
    return retrieve_passages(documents, cut_query);
  });
  // Whatever went wrong in the task, the caller gets the same refusal text; the task's own error
  // is not passed on.
  if (!retrieved) {
    return unexpected(lib::refusal(texts::kRetrievalFailed));
  }
  return std::move(*retrieved);
}

}  // namespace parlune::knowledge
