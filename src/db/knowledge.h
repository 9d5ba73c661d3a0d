// The knowledge documents of each profile (table `knowledge_documents`), at
// most 100 per profile; a document never moves to another profile.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "knowledge/knowledge_document_record.h"

namespace parlune::db {

inline constexpr std::int64_t kMaxKnowledgePerProfile = 100;

// Newest save first, equal times by id.
Result<std::vector<knowledge::KnowledgeDocument>, DbError> list_knowledge(const DbRepo& db, std::string profile_id);
// The profile's documents among the first three ids, in storage order.
Result<std::vector<knowledge::KnowledgeDocument>, DbError> get_knowledge_by_ids(const DbRepo& db,
                                                                                std::string profile_id,
                                                                                std::vector<std::string> ids);
// Inserts within the limit, or updates the profile's own document.
Result<void, DbError> save_knowledge(const DbRepo& db, knowledge::KnowledgeDocument document);
// Deleting nothing (also under the wrong profile) is no error.
Result<void, DbError> delete_knowledge(const DbRepo& db, std::string id, std::string profile_id);

}  // namespace parlune::db
