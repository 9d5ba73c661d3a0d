// The requirements of a stored job analysis that a practice set-up must cover.
#pragma once

#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::practice {

struct PracticeAnalysis {
  std::string analysisId;
  std::string fingerprint;  // the analysis's fingerprint when the requirements were chosen
  std::vector<std::string> requirementIds;
  std::vector<std::string> topics;  // the requirement texts, in the order of requirementIds

  bool operator==(const PracticeAnalysis&) const = default;
};
PARLUNE_RECORD(PracticeAnalysis, analysisId, fingerprint, requirementIds, topics)

}  // namespace parlune::practice
