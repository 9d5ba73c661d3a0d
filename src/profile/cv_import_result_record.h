// The text taken from an imported résumé file, the result of profile_import_cv.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::profile {

struct CvImportResult {
  std::string text;
  std::string resumeDigest;
  std::uint64_t tokenEstimate = 0;
  std::string sourceName;  // the imported file's name

  bool operator==(const CvImportResult&) const = default;
};
PARLUNE_RECORD(CvImportResult, text, resumeDigest, tokenEstimate, sourceName)

}  // namespace parlune::profile
