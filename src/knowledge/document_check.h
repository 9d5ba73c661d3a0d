// The field rules of a knowledge document before it is stored.
#pragma once

#include "base/result.h"
#include "knowledge/knowledge_document_record.h"
#include "lib/app_error.h"

namespace parlune::knowledge {

inline constexpr std::size_t kMaxTitleBytes = 240;
inline constexpr std::size_t kMaxContentBytes = 24000;

// Byte limits count the text as sent, before trimming. Pure.
Result<void, lib::AppError> validate_knowledge_document(const KnowledgeDocument& document);

}  // namespace parlune::knowledge
