// Profiles, knowledge documents and interview plans stored through their
// repositories, for the checks that look them up.
#pragma once

#include <string>

#include "interviews/interview_plan_record.h"
#include "support/temp_database.h"

namespace parlune::test {

void seed_knowledge(const TempDatabase& db, const std::string& id, const std::string& profile_id);
void seed_plan(const TempDatabase& db, const std::string& id, const std::string& profile_id,
               interviews::InterviewStatus status = interviews::InterviewStatus::draft);

}  // namespace parlune::test
