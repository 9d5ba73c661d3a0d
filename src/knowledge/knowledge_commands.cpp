/*
 * Serves the list, save and delete commands over the stored documents of a profile. Listing goes
 * straight to the database, while save and delete first take the sender lock, then run their
 * checks, then write, and finally emit the change event. A check or storage error returns early,
 * so the event goes out only after a write that succeeded. Registration at the end ties the
 * command names to these functions.
 */
#include "knowledge/knowledge_commands.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "assistant/config_store.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "db/knowledge.h"
#include "db/profiles.h"
#include "knowledge/document_check.h"
#include "knowledge/knowledge_texts.h"
#include "lib/error_conversions.h"

namespace parlune::knowledge {
namespace {

void emit_changed(lib::AppHandle& app) {
  // By now the database change is done, so a failed emit is only logged; returning it would report
  // a stored change as failed.
  if (auto emitted = app.emit(kKnowledgeChangedEvent, nullptr); !emitted) {
    spdlog::warn("knowledge-changed could not be emitted: {}", emitted.error());
  }
}

}  // namespace

Result<std::vector<KnowledgeDocument>, lib::AppError> knowledge_list(const std::string& profile_id,
                                                                     const db::DbRepo& db) {
  return lib::map_storage_result(db::list_knowledge(db, profile_id));
}

Result<void, lib::AppError> knowledge_save(KnowledgeDocument document, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions) {
  // Held in a local until return, so the checks and the write below happen under one lock.
  const auto idle = sessions.lock_sender_when_idle();
  if (!idle) return unexpected(lib::refusal(texts::kSaveDuringSession));
  if (auto valid = validate_knowledge_document(document); !valid) return valid;
  auto owner = lib::map_storage_result(db::get_profile(db, document.profileId));
  // Two levels: the outer result is a storage error, the inner value is empty when no such profile
  // is stored.
  if (!owner) return unexpected(std::move(owner.error()));
  if (!*owner) return unexpected(lib::refusal(texts::kProfileNotSaved));
  // Trimming follows validation, which has already ruled out a blank title, so the stored title is
  // not empty.
  document.title = std::string(base::trim_unicode_space(document.title));
  document.updatedAt = base::now_unix_millis();
  if (auto saved = lib::map_storage_result(db::save_knowledge(db, std::move(document))); !saved) return saved;
  emit_changed(app);
  return {};
}

Result<void, lib::AppError> knowledge_delete(const std::string& id, const std::string& profile_id, lib::AppHandle& app,
                                             const db::DbRepo& db, app_session::AppSessionState& sessions) {
  const auto idle = sessions.lock_sender_when_idle();
  if (!idle) return unexpected(lib::refusal(texts::kDeleteDuringSession));
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  const auto& selected = config->knowledgeIds;
  // Both must match: a document id selected under another profile does not block the delete.
  if (config->profileId == profile_id && std::find(selected.begin(), selected.end(), id) != selected.end()) {
    return unexpected(lib::refusal(texts::kDocumentSelected));
  }
  if (auto deleted = lib::map_storage_result(db::delete_knowledge(db, id, profile_id)); !deleted) return deleted;
  emit_changed(app);
  return {};
}

void register_knowledge_commands(lib::CommandRegistry& commands) {
  // The argument descriptors stand in the order of the function's parameters, and their names are
  // the keys the caller sends.
  commands.add("knowledge_list", knowledge_list, lib::arg<std::string>("profileId"), lib::state<db::DbRepo>);
  commands.add("knowledge_save", knowledge_save, lib::arg<KnowledgeDocument>("document"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
  commands.add("knowledge_delete", knowledge_delete, lib::arg<std::string>("id"), lib::arg<std::string>("profileId"),
               lib::app_handle, lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::knowledge
