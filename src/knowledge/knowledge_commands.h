// knowledge_list, knowledge_save and knowledge_delete: a profile's reference
// documents. The changing two refuse while a session runs or is finalized, and
// keep the command_sender slot locked until they answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "knowledge/knowledge_document_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::knowledge {

inline constexpr std::string_view kKnowledgeChangedEvent = "knowledge-changed";

Result<std::vector<KnowledgeDocument>, lib::AppError> knowledge_list(const std::string& profile_id,
                                                                     const db::DbRepo& db);
// The title is stored trimmed; updatedAt becomes the save time.
Result<void, lib::AppError> knowledge_save(KnowledgeDocument document, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions);
// Refused while the stored configuration selects the document for its profile.
Result<void, lib::AppError> knowledge_delete(const std::string& id, const std::string& profile_id, lib::AppHandle& app,
                                             const db::DbRepo& db, app_session::AppSessionState& sessions);

void register_knowledge_commands(lib::CommandRegistry& commands);

}  // namespace parlune::knowledge
