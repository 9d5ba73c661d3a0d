// One cited excerpt of a knowledge document, as the retrieval produces it for
// an answer; stored per answer as a JSON array.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::knowledge {

struct RetrievedPassage {
  std::string citation;  // "D1", "D2", ... by position in the retrieval result
  std::string documentId;
  std::string title;
  std::string excerpt;
  std::uint32_t paragraph = 0;  // 1-based window number within the document

  bool operator==(const RetrievedPassage&) const = default;
};
PARLUNE_RECORD(RetrievedPassage, citation, documentId, title, excerpt, paragraph)

}  // namespace parlune::knowledge
