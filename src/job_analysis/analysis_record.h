// The job-requirement analysis: its input snapshot, the AI service's structured
// reply, the stored analysis, the view the pages receive and the two command
// arguments. The reply records and the arguments refuse keys they do not have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::job_analysis {

enum class RequirementStatus { supported, clarify, unverified };
PARLUNE_ENUM(RequirementStatus, supported, clarify, unverified)

struct AnalysisParagraph {
  std::string id;  // "p<n>" for the profile text, "v<n>" for the vacancy
  std::string text;

  bool operator==(const AnalysisParagraph&) const = default;
};
PARLUNE_RECORD(AnalysisParagraph, id, text)

struct AnalysisSnapshot {
  std::uint32_t ruleVersion = 0;
  std::string planId;
  std::string profileId;
  std::string profileName;
  std::string position;
  std::string stage;
  std::string language;  // "id-ID" or "en-US"
  std::vector<AnalysisParagraph> profile;
  std::vector<AnalysisParagraph> vacancy;

  bool operator==(const AnalysisSnapshot&) const = default;
};
PARLUNE_RECORD(AnalysisSnapshot, ruleVersion, planId, profileId, profileName, position, stage, language, profile,
               vacancy)

struct AnalysisEvidence {
  std::string paragraphId;
  std::string quote;  // an exact substring of that paragraph

  bool operator==(const AnalysisEvidence&) const = default;
};
PARLUNE_RECORD(AnalysisEvidence, paragraphId, quote)
constexpr records::Rules json_rules(const AnalysisEvidence*) { return {.refuse_unknown = true}; }

struct AnalysisRequirement {
  std::string id;  // written by the job-analysis service
  std::string requirement;
  RequirementStatus status = RequirementStatus::unverified;
  std::string explanation;
  std::string question;  // one clarification question, or empty
  AnalysisEvidence vacancyEvidence;
  std::vector<AnalysisEvidence> profileEvidence;  // empty for "unverified"

  bool operator==(const AnalysisRequirement&) const = default;
};
PARLUNE_RECORD(AnalysisRequirement, id, requirement, status, explanation, question, vacancyEvidence, profileEvidence)
constexpr records::Rules json_rules(const AnalysisRequirement*) { return {.refuse_unknown = true}; }

struct AnalysisOutput {
  std::string scopeNote;
  std::vector<AnalysisRequirement> requirements;

  bool operator==(const AnalysisOutput&) const = default;
};
PARLUNE_RECORD(AnalysisOutput, scopeNote, requirements)
constexpr records::Rules json_rules(const AnalysisOutput*) { return {.refuse_unknown = true}; }

struct JobAnalysis {
  std::string id;
  std::string fingerprint;  // of `snapshot`: 64 lower-case hexadecimal digits
  std::int64_t createdAt = 0;
  AnalysisSnapshot snapshot;
  AnalysisOutput output;
  std::vector<std::string> selectedIds;  // requirement ids chosen for practice

  bool operator==(const JobAnalysis&) const = default;
};
PARLUNE_RECORD(JobAnalysis, id, fingerprint, createdAt, snapshot, output, selectedIds)

// The stored analysis no longer fits its plan and profile when its
// fingerprint differs from `fingerprint`.
struct JobAnalysisView {
  std::string profileName;
  std::optional<std::string> fingerprint;  // of a snapshot of the plan and profile as they are now
  std::optional<std::string> issue;        // the snapshot builder's reason word when none can be built
  std::optional<JobAnalysis> analysis;

  bool operator==(const JobAnalysisView&) const = default;
};
PARLUNE_RECORD(JobAnalysisView, profileName, fingerprint, issue, analysis)

struct AnalysisRequest {
  std::string planId;
  std::string language;
  std::string requestId;  // names the run for job_analysis_cancel
  bool force = false;

  bool operator==(const AnalysisRequest&) const = default;
};
PARLUNE_RECORD(AnalysisRequest, planId, language, requestId, force)
constexpr records::Rules json_rules(const AnalysisRequest*) { return {.refuse_unknown = true}; }

struct AnalysisSelection {
  std::string planId;
  std::string language;
  std::string analysisId;
  std::string fingerprint;
  std::vector<std::string> selectedIds;

  bool operator==(const AnalysisSelection&) const = default;
};
PARLUNE_RECORD(AnalysisSelection, planId, language, analysisId, fingerprint, selectedIds)
constexpr records::Rules json_rules(const AnalysisSelection*) { return {.refuse_unknown = true}; }

}  // namespace parlune::job_analysis
