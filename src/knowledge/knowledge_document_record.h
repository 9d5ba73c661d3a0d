// A reference document of a profile, whose passages are retrieved and cited
// while the assistant answers. Stored column by column, not as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::knowledge {

// Stored alone as its JSON text, quotes included ("\"sop\"").
enum class KnowledgeKind { project, product, sop, presentation, reference };
PARLUNE_ENUM(KnowledgeKind, project, product, sop, presentation, reference)

struct KnowledgeDocument {
  std::string id;
  std::string profileId;
  std::string title;
  KnowledgeKind kind = KnowledgeKind::reference;
  std::string content;
  std::int64_t updatedAt = 0;  // the save command replaces what the page sends

  bool operator==(const KnowledgeDocument&) const = default;
};
PARLUNE_RECORD(KnowledgeDocument, id, profileId, title, kind, content, updatedAt)

}  // namespace parlune::knowledge
