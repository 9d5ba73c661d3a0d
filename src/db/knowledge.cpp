/*
 * Keeps the reference documents of each profile in plain columns, with only the kind stored as
 * JSON. Every query names the profile, apart from the check whether an id exists at all. A save
 * runs that check, the profile's count and the upsert in one transaction, and reads the number of
 * changed rows to notice an id owned by another profile. Deletes empty the write-ahead log when
 * they removed something.
 */
#include "db/knowledge.h"

#include "db/column_json.h"
#include "db/db_texts.h"
#include "db/deleted_content.h"
#include "db/sqlite/transaction.h"
#include "db/stored_json.h"

namespace parlune::db {

namespace {

constexpr std::string_view kListKnowledge =
    "SELECT id,profile_id,title,kind,content,updated_at FROM knowledge_documents WHERE profile_id=?1 "
    "ORDER BY updated_at DESC,id";
// Has exactly three places for ids, the number in `kIdsLooked`; a change to one needs the other
// and the arguments in `get_knowledge_by_ids`.
constexpr std::string_view kKnowledgeByIds =
    "SELECT id,profile_id,title,kind,content,updated_at FROM knowledge_documents WHERE profile_id=?1 "
    "AND id IN (?2,?3,?4)";
// Looks across all profiles on purpose: an id held by another profile counts as existing, passes
// the limit check and is then refused by the upsert with the more fitting text.
constexpr std::string_view kDocumentExists = "SELECT EXISTS(SELECT 1 FROM knowledge_documents WHERE id=?1)";
constexpr std::string_view kCountDocuments = "SELECT COUNT(*) FROM knowledge_documents WHERE profile_id=?1";
// The closing WHERE turns a conflict with another profile's document into an update of no rows, so
// its content is neither changed nor moved.
constexpr std::string_view kUpsertDocument =
    "INSERT INTO knowledge_documents(id,profile_id,title,kind,content,updated_at) VALUES(?1,?2,?3,?4,?5,?6) "
    "ON CONFLICT(id) DO UPDATE SET title=excluded.title,kind=excluded.kind,content=excluded.content,"
    "updated_at=excluded.updated_at WHERE knowledge_documents.profile_id=excluded.profile_id";
constexpr std::string_view kDeleteDocument = "DELETE FROM knowledge_documents WHERE id=?1 AND profile_id=?2";

constexpr std::size_t kIdsLooked = 3;

// The kind is read as JSON because `save_within_limit` writes it through `to_stored_json`; the two
// must stay a pair.
knowledge::KnowledgeDocument read_document(Row& row) {
  knowledge::KnowledgeDocument document;
  document.id = row.text(0);
  document.profileId = row.text(1);
  document.title = row.text(2);
  document.kind = read_json_column<knowledge::KnowledgeKind>(row, 3);
  document.content = row.text(4);
  document.updatedAt = row.int64(5);
  return document;
}

// Must run inside a transaction, since the count is only worth something if no document is added
// before the write.
Result<void, DbError> save_within_limit(Connection& c, const knowledge::KnowledgeDocument& d) {
  auto exists = c.query_integer(kDocumentExists, d.id);
  if (!exists) return unexpected(std::move(exists.error()));
  auto count = c.query_integer(kCountDocuments, d.profileId);
  if (!count) return unexpected(std::move(count.error()));
  // The limit stops new ids only. With 99 documents a new one is stored as the 100th; with 100 a
  // new id is refused, but an existing document can still be edited.
  if (*count >= kMaxKnowledgePerProfile && *exists == 0) {
    return unexpected(DbError::not_found(texts::kKnowledgeLimitReached));
  }
  auto changed = c.execute(kUpsertDocument, d.id, d.profileId, d.title, to_stored_json(d.kind), d.content, d.updatedAt);
  if (!changed) return unexpected(std::move(changed.error()));
  if (*changed != 1) return unexpected(DbError::not_found(texts::kKnowledgeOfAnotherProfile));
  return {};
}

}  // namespace

Result<std::vector<knowledge::KnowledgeDocument>, DbError> list_knowledge(const DbRepo& db, std::string profile_id) {
  return db.run([profile_id = std::move(profile_id)](Connection& c) {
    return c.query_all(kListKnowledge, read_document, profile_id);
  });
}

Result<std::vector<knowledge::KnowledgeDocument>, DbError> get_knowledge_by_ids(const DbRepo& db,
                                                                                std::string profile_id,
                                                                                std::vector<std::string> ids) {
  // Positions the list does not fill match no id.
  ids.resize(kIdsLooked);
  return db.run([profile_id = std::move(profile_id), ids = std::move(ids)](Connection& c) {
    // The list was resized to three before the move, so these indexes exist for a list of any
    // length; of five ids given, the last two are dropped.
    return c.query_all(kKnowledgeByIds, read_document, profile_id, ids[0], ids[1], ids[2]);
  });
}

Result<void, DbError> save_knowledge(const DbRepo& db, knowledge::KnowledgeDocument document) {
  return db.run([d = std::move(document)](Connection& c) {
    return in_transaction(c, [&](Connection& t) { return save_within_limit(t, d); });
  });
}

Result<void, DbError> delete_knowledge(const DbRepo& db, std::string id, std::string profile_id) {
  return db.run([id = std::move(id), profile_id = std::move(profile_id)](Connection& c) -> Result<void, DbError> {
    return clear_log_after_delete(c, c.execute(kDeleteDocument, id, profile_id)).map(ignore_count);
  });
}

}  // namespace parlune::db
