// A data folder whose configuration says the first-run wizard is done, written
// with Debian's sqlite3 before the program opens it.
#pragma once

#include <filesystem>
#include <string>

#include "support/process.h"

namespace parlune::platform::linux_desktop {

inline bool seed_set_up_user(const std::filesystem::path& data_folder) {
  std::filesystem::create_directories(data_folder);
  const std::string config =
      R"({"profileId":null,"sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian",)"
      R"("translations":false,"answerStyle":"natural","answerLength":"balanced","mode":"interview","accessMode":"ownKey",)"
      R"("codingLanguage":"Python","interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic",)"
      R"("generationLimit":0,"transcriptionTerms":[]})";
  return test::run_program({"sqlite3", (data_folder / "mirtoai.db").string(),
                            "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                            "INSERT INTO settings VALUES ('assistant_config', '" + config + "');"});
}

}  // namespace parlune::platform::linux_desktop
