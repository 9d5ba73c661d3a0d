// Interview plans and companies (tables `interview_plans`, `companies`), each
// stored as its JSON payload with the ids, references and times in columns of
// their own; on reading, the columns win over the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"

namespace parlune::db {

// Newest `updated_at` first, equal times by id.
Result<std::vector<interviews::CompanyProfile>, DbError> list_companies(const DbRepo& db);
Result<std::optional<interviews::CompanyProfile>, DbError> get_company(const DbRepo& db, std::string id);
// An existing company keeps its first `created_at`.
Result<void, DbError> save_company(const DbRepo& db, std::string id, std::string payload, std::int64_t created_at,
                                   std::int64_t updated_at);
// Its plans stay, without the company.
Result<void, DbError> delete_company(const DbRepo& db, std::string id);

Result<std::vector<interviews::InterviewPlan>, DbError> list_interview_plans(const DbRepo& db);
Result<std::optional<interviews::InterviewPlan>, DbError> get_interview_plan(const DbRepo& db, std::string id);
// The introduction script, when given, must be one of the plan profile's scripts.
// Moving a plan to another profile drops its job analyses.
Result<void, DbError> save_interview_plan(const DbRepo& db, std::string id, std::string profile_id,
                                          std::optional<std::string> company_id,
                                          std::optional<std::string> introduction_script_id, std::string payload,
                                          std::int64_t created_at, std::int64_t updated_at);
// Takes the plan's reminder and job analyses with it; its practice runs stay without it.
Result<void, DbError> delete_interview_plan(const DbRepo& db, std::string id);

}  // namespace parlune::db
