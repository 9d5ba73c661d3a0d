// The canonical input of a job-requirement analysis: the plan's and profile's
// texts as numbered paragraphs, built the same way every time so that its
// fingerprint tells whether a stored analysis still fits its plan and profile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "job_analysis/analysis_record.h"

namespace parlune::job_analysis {

// What one plan and its profile give an analysis (read by load_analysis_source).
struct AnalysisSource {
  std::string plan_id;
  std::string profile_id;
  std::string profile_name;
  std::string position;
  std::string stage;
  std::string resume_text;  // the résumé digest when it is not blank, else the full résumé
  std::string notes;
  std::string vacancy;

  bool operator==(const AnalysisSource&) const = default;
};

inline constexpr std::size_t kMaxAnalysisCharacters = 24'000;
inline constexpr std::size_t kMaxAnalysisParagraphs = 200;
inline constexpr std::size_t kMaxSnapshotUtf16Units = 15'500;

// A snapshot with its compact JSON, written once: the fingerprint is taken of
// that text and the analysis request carries it.
struct BuiltSnapshot {
  AnalysisSnapshot snapshot;
  std::string json;
};

// The snapshot, or the reason word why none can be built: "language",
// "vacancy", "profile", "position" or "length".
Result<BuiltSnapshot, std::string> build_analysis_snapshot(const AnalysisSource& source, std::string_view language);

// The texts between blank lines ("\n\n", after CR LF became LF), white space
// collapsed, empty ones dropped, numbered from 0 after `prefix`.
std::vector<AnalysisParagraph> split_paragraphs(std::string_view text, char prefix);

}  // namespace parlune::job_analysis
