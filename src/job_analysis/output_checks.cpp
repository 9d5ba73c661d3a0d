/*
 * Decides whether a model's reply may be kept. Texts are cleaned in place before they are measured
 * and compared, and each quote is looked up in the snapshot's own paragraphs, vacancy or profile.
 * The first failed check returns false and leaves the output partly changed, so a caller must then
 * drop it.
 */
#include "job_analysis/output_checks.h"

#include <algorithm>
#include <set>

#include "base/unicode_text.h"

namespace parlune::job_analysis {
namespace {

constexpr std::string_view kEmDash = "\xE2\x80\x94";
constexpr std::string_view kEnDash = "\xE2\x80\x93";

bool has_text_within(const std::string& text, std::size_t limit) {
  return !base::is_blank(text) && base::count_chars(text) <= limit;
}

// Supported needs at least one profile quote, unverified must have none and clarify takes either.
bool status_fits(const AnalysisRequirement& requirement) {
  switch (requirement.status) {
    case RequirementStatus::supported: return !requirement.profileEvidence.empty();
    case RequirementStatus::unverified: return requirement.profileEvidence.empty();
    case RequirementStatus::clarify: return true;
  }
  return false;
}

}  // namespace

// "a;b" becomes "a.b". A dash is one character and its replacement two, so a text can gain
// characters here, which is why limits are checked afterwards.
std::string sanitize_analysis_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(kEmDash) || rest.starts_with(kEnDash)) {
      out += ", ";
      // One size serves both dashes, as each takes three bytes in UTF-8.
      i += kEmDash.size();
    } else {
      out += text[i] == ';' ? '.' : text[i];
      ++i;
    }
  }
  return out;
}

bool find_evidence_paragraph(const AnalysisEvidence& evidence, const std::vector<AnalysisParagraph>& paragraphs) {
  // Only the quote is collapsed here, so a match needs paragraph text whose white space is
  // collapsed already. Length is counted afterwards: "a", three spaces and "b" count as 3
  // characters, below the minimum of 5.
  const std::string quote = base::collapse_unicode_space(evidence.quote);
  const std::size_t length = base::count_chars(quote);
  if (length < kMinQuoteChars || length > kMaxQuoteChars) return false;
  return std::any_of(paragraphs.begin(), paragraphs.end(), [&](const AnalysisParagraph& paragraph) {
    return paragraph.id == evidence.paragraphId && paragraph.text.find(quote) != std::string::npos;
  });
}

bool validate_analysis_output(AnalysisOutput& output, const AnalysisSnapshot& snapshot) {
  output.scopeNote = sanitize_analysis_text(output.scopeNote);
  if (output.requirements.empty() || output.requirements.size() > kMaxRequirements) return false;
  if (base::count_chars(output.scopeNote) > kMaxScopeNoteChars) return false;
  std::set<std::string> seen;
  std::size_t counter = 0;
  for (auto& requirement : output.requirements) {
    requirement.requirement = sanitize_analysis_text(requirement.requirement);
    requirement.explanation = sanitize_analysis_text(requirement.explanation);
    requirement.question = sanitize_analysis_text(requirement.question);
    if (!has_text_within(requirement.requirement, kMaxRequirementChars)) return false;
    if (!has_text_within(requirement.explanation, kMaxExplanationChars)) return false;
    if (base::count_chars(requirement.question) > kMaxQuestionChars) return false;
    if (requirement.profileEvidence.size() > kMaxProfileEvidence) return false;
    // Requirements that differ only in case or spacing count as repeats: "Team  Lead" and "team
    // lead" give the same key, and the second fails the reply.
    if (!seen.insert(base::to_lower_full(base::collapse_unicode_space(requirement.requirement))).second) return false;
    if (!find_evidence_paragraph(requirement.vacancyEvidence, snapshot.vacancy)) return false;
    ++counter;
    for (const auto& evidence : requirement.profileEvidence) {
      if (!find_evidence_paragraph(evidence, snapshot.profile)) return false;
    }
    if (!status_fits(requirement)) return false;
    // Replaces whatever id the model wrote, so ids are unique within an analysis and can be used
    // to select from it.
    requirement.id = "r" + std::to_string(counter);
  }
  return true;
}

}  // namespace parlune::job_analysis
