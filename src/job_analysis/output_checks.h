// The checks an AI reply passes before it is stored: every requirement backed
// by literal quotes of the numbered paragraphs, its texts within their limits
// and cleaned of the punctuation the instruction forbids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "job_analysis/analysis_record.h"

namespace parlune::job_analysis {

inline constexpr std::size_t kMaxRequirements = 24;
inline constexpr std::size_t kMaxScopeNoteChars = 600;
inline constexpr std::size_t kMaxRequirementChars = 400;
inline constexpr std::size_t kMaxExplanationChars = 700;
inline constexpr std::size_t kMaxQuestionChars = 400;
inline constexpr std::size_t kMaxProfileEvidence = 3;
inline constexpr std::size_t kMinQuoteChars = 5;
inline constexpr std::size_t kMaxQuoteChars = 500;

// Em and en dashes become ", ", semicolons full stops; nothing else changes.
std::string sanitize_analysis_text(std::string_view text);

// Whether the paragraph of that id holds the quote, once white space is
// collapsed in both (case and every other character compared exactly).
bool find_evidence_paragraph(const AnalysisEvidence& evidence, const std::vector<AnalysisParagraph>& paragraphs);

// Cleans the reply's texts and numbers its requirements "r1", "r2", ... in
// place; false when any check fails.
bool validate_analysis_output(AnalysisOutput& output, const AnalysisSnapshot& snapshot);

}  // namespace parlune::job_analysis
