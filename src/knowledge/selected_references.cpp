/*
 * Decides whether a selection of document ids may be used, going from the cheap checks on the ids
 * themselves to one database read. The first rule that fails ends the check with its own refusal
 * text, while a storage failure is passed on as an error of its own.
 */
#include "knowledge/selected_references.h"

#include <algorithm>
#include <set>

#include "db/knowledge.h"
#include "knowledge/knowledge_texts.h"
#include "lib/error_conversions.h"

namespace parlune::knowledge {
Result<void, lib::AppError> load_selected_references(const db::DbRepo& db, const std::optional<std::string>& profile_id,
                                                     const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  // The set drops repeats, so a size that differs from the list's reveals a duplicate: the ids a,
  // b, a give 2 against 3 and are refused with the same text as a list that is too long.
  const std::set<std::string> distinct(ids.begin(), ids.end());
  if (ids.size() > kMaxSelectedReferences || distinct.size() != ids.size()) {
    return unexpected(lib::refusal(texts::kTooManySelected));
  }
  // Needed before the read below, which dereferences profile_id.
  if (!profile_id) return unexpected(lib::refusal(texts::kSelectionWithoutProfile));
  auto documents = lib::map_storage_result(db::get_knowledge_by_ids(db, *profile_id, ids));
  if (!documents) return unexpected(std::move(documents.error()));
  // Each id is looked up in what the read returned, so the order of the returned documents does
  // not matter, and one absent id refuses the whole selection.
  for (const auto& id : ids) {
    const bool found = std::any_of(documents->begin(), documents->end(),
                                   [&](const KnowledgeDocument& document) { return document.id == id; });
    if (!found) return unexpected(lib::refusal(texts::kSelectedNotFound));
  }
  return {};
}

}  // namespace parlune::knowledge
