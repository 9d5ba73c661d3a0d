// Requirements chosen by id from a stored analysis: their texts, and the
// practice set-up's link to them. Both fail with the reason word "selection",
// which the job-analysis service turns into its own error.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "job_analysis/analysis_record.h"
#include "practice/practice_analysis_record.h"

namespace parlune::job_analysis {

inline constexpr std::string_view kSelectionRefused = "selection";
inline constexpr std::size_t kMaxSelectedRequirements = 4;

// The `requirement` text of the first requirement with each id (compared byte
// for byte), in the order of the ids; one unknown id fails the whole lookup.
Result<std::vector<std::string>, std::string> selected_requirement_texts(const JobAnalysis& analysis,
                                                                         std::span<const std::string> ids);

// One to four distinct ids become the requirements a practice must cover.
Result<practice::PracticeAnalysis, std::string> select_analysis_requirements(const JobAnalysis& analysis,
                                                                             std::span<const std::string> ids);

}  // namespace parlune::job_analysis
