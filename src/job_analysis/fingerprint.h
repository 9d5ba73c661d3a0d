// The fingerprint of an analysis snapshot: SHA-256 of its compact JSON text.
// Stored analyses keep theirs, so the encoding of the snapshot must not change.
#pragma once

#include <string>

#include "job_analysis/analysis_records.h"

namespace parlune::job_analysis {

// 64 lower-case hexadecimal digits.
std::string analysis_fingerprint(const AnalysisSnapshot& snapshot);

}  // namespace parlune::job_analysis
