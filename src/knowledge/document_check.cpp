/*
 * Folds the field rules into one condition, so whichever rule breaks, the caller gets the same
 * refusal text.
 */
#include "knowledge/document_check.h"

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "knowledge/knowledge_texts.h"
#include "profile/profile_record.h"

namespace parlune::knowledge {

Result<void, lib::AppError> validate_knowledge_document(const KnowledgeDocument& document) {
  // size() counts bytes: a title of 240 passes, 241 fails, and letters outside ASCII use up more
  // than one.
  const bool valid = base::is_uuid_text(document.id) && !document.profileId.empty() &&
                     document.profileId != profile::kGeneralProfileId && !base::is_blank(document.title) &&
                     document.title.size() <= kMaxTitleBytes && !base::is_blank(document.content) &&
                     document.content.size() <= kMaxContentBytes;
  if (!valid) return unexpected(lib::refusal(texts::kInvalidDocument));
  return {};
}

}  // namespace parlune::knowledge
