/*
 * Looks up requirements by id. select_analysis_requirements checks the number of ids and refuses
 * repeats before it asks for the texts, while selected_requirement_texts itself only checks that
 * each id exists.
 */
#include "job_analysis/selection.h"

#include <algorithm>
#include <iterator>

namespace parlune::job_analysis {
namespace {

// Compares each id with those after it. The caller tests the count first, so no more than four ids
// get here.
bool has_repeat(std::span<const std::string> ids) {
  for (auto id = ids.begin(); id != ids.end(); ++id) {
    if (std::find(std::next(id), ids.end(), *id) != ids.end()) return true;
  }
  return false;
}

}  // namespace

Result<std::vector<std::string>, std::string> selected_requirement_texts(const JobAnalysis& analysis,
                                                                         std::span<const std::string> ids) {
  const auto& requirements = analysis.output.requirements;
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (const std::string& id : ids) {
    const auto found = std::find_if(requirements.begin(), requirements.end(),
                                    [&](const AnalysisRequirement& requirement) { return requirement.id == id; });
    if (found == requirements.end()) return unexpected(std::string(kSelectionRefused));
    texts.push_back(found->requirement);
  }
  return texts;
}

Result<practice::PracticeAnalysis, std::string> select_analysis_requirements(const JobAnalysis& analysis,
                                                                             std::span<const std::string> ids) {
  if (ids.empty() || ids.size() > kMaxSelectedRequirements || has_repeat(ids)) {
    return unexpected(std::string(kSelectionRefused));
  }
  auto topics = selected_requirement_texts(analysis, ids);
  if (!topics) return unexpected(std::move(topics.error()));
  // Ids and texts pair up by position: for "r3", "r1" the text of r3 comes first in both lists'
  // order, whatever the order in the analysis.
  return practice::PracticeAnalysis{analysis.id, analysis.fingerprint, {ids.begin(), ids.end()}, std::move(*topics)};
}

}  // namespace parlune::job_analysis
