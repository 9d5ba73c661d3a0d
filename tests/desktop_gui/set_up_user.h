// A data folder whose configuration says the first-run wizard is done, written
// with Debian's sqlite3 before the program opens it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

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
                            "INSERT INTO settings VALUES ('assistant_config', '" +
                                config + "');"});
}

// The program's desktop over a set-up user's data folder in a fresh home, which
// XDG_DATA_HOME names while it lives.
class SetUpUserDesktop {
 public:
  SetUpUserDesktop() {
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    if (seed_set_up_user(data_folder())) desktop_.emplace(data_folder());
  }
  ~SetUpUserDesktop() { unsetenv("XDG_DATA_HOME"); }

  bool seeded() const { return desktop_.has_value(); }
  std::filesystem::path data_folder() const { return home_.path() / "com.mirtoai.desktop"; }
  LinuxDesktop& desktop() { return *desktop_; }

 private:
  test::TempFolder home_;
  std::optional<LinuxDesktop> desktop_;
};

}  // namespace parlune::platform::linux_desktop
