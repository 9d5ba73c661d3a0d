// The fingerprint of an analysis snapshot: SHA-256 of its compact JSON text.
// Stored analyses keep theirs, so the encoding of the snapshot must not change.
#pragma once

#include <string>
#include <string_view>

#include "job_analysis/analysis_record.h"

namespace parlune::job_analysis {

// 64 lower-case hexadecimal digits.
std::string analysis_fingerprint(const AnalysisSnapshot& snapshot);
// The same of a snapshot's compact JSON text as it was written.
std::string analysis_fingerprint(std::string_view snapshot_json);

}  // namespace parlune::job_analysis
