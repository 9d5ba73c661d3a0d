// Content the managed service curates: the tutorial videos of the settings
// page, and the community's interview questions for the practice window.
#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_state.h"
#include "account/community/tutorial_video_record.h"
#include "lib/app_error.h"
#include "platform/launcher.h"
#include "practice/practice_questions_record.h"

namespace parlune::account {

// The public list, fetched without a bearer and passed on in the order and form
// the service sent: every member of every entry, those this program does not
// read included. Response when an entry's own members are not a TutorialVideo's.
Result<nlohmann::json, lib::AppError> tutorials_list(AccountState& state);

// Opens the listed tutorial's page on the product's web site.
Result<void, lib::AppError> tutorial_open(AccountState& state, platform::Launcher& launcher, std::string_view id);

struct CuratedQuestionsFilter {
  std::string company;
  std::string position;
  std::string stage;
  std::string language;
};

// The questions the community collected for those four texts (sent unchanged).
Result<std::vector<practice::PracticeBankQuestion>, lib::AppError> curated_questions(
    AccountState& state, const CuratedQuestionsFilter& filter);

}  // namespace parlune::account
