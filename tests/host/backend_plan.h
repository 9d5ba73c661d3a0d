// The records the host's AI tests share: a backend engineer with Go in the CV
// and in the vacancy, the analysis answer that finds it supported, and a
// company.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "interviews/interview_plan_record.h"
#include "profile/profile_record.h"

namespace parlune::host {

inline constexpr const char* kBackendPlanId = "8d5e1f3a-2b4c-4d6e-8f00-112233445566";
inline constexpr const char* kBackendProfileId = "5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d";
inline constexpr const char* kMajuCompanyId = "c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11";

inline profile::Profile backend_profile() {
  profile::Profile profile;
  profile.id = kBackendProfileId;
  profile.name = "Ana";
  profile.jobTitle = "Backend Engineer";
  profile.resumeDigest = "Built Go services at Acme.";
  profile.notesLanguage = profile.answerLanguage = "English";
  profile.codingLanguage = "Go";
  return profile;
}

inline interviews::InterviewPlan backend_plan() {
  interviews::InterviewPlan plan;
  plan.id = kBackendPlanId;
  plan.profileId = kBackendProfileId;
  plan.title = "Backend";
  plan.position = "Backend Engineer";
  plan.vacancy = "Strong Go experience required.";
  plan.timeZone = "Asia/Jakarta";
  plan.durationMinutes = 60;
  plan.sourceLanguage = plan.answerLanguage = "English";
  plan.translationLanguage = "Indonesian";
  return plan;
}

// The argument of job_analysis_start for the plan.
inline nlohmann::json backend_analysis_request(bool force = false) {
  return {{"planId", kBackendPlanId},
          {"language", "en-US"},
          {"requestId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
          {"force", force}};
}

// The model's answer to the analysis: one requirement, supported by the CV.
inline nlohmann::json supported_requirement_reply(const std::string& requirement) {
  return {{"scopeNote", ""},
          {"requirements",
           {{{"id", "x"},
             {"requirement", requirement},
             {"status", "supported"},
             {"explanation", "Built Go services."},
             {"question", ""},
             {"vacancyEvidence", {{"paragraphId", "v0"}, {"quote", "Strong Go experience"}}},
             {"profileEvidence", {{{"paragraphId", "p0"}, {"quote", "Built Go services"}}}}}}}};
}

// The company record of PT Maju, as the company form saves it before any research.
inline nlohmann::json company_record(const std::string& location) {
  return {{"id", kMajuCompanyId}, {"name", "PT Maju"},   {"location", location},
          {"website", ""},        {"industry", ""},      {"about", ""},
          {"products", ""},       {"researchNotes", ""}, {"sourceUrls", nlohmann::json::array()},
          {"researchedOn", ""},   {"createdAt", 0},      {"updatedAt", 0}};
}

}  // namespace parlune::host
