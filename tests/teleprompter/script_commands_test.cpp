/*
 * Drives the script commands (save, list, select, delete) against a temporary database and a test
 * app, and checks the returned error as well as the change events the app recorded. The fixture
 * stores the profiles p and q, so a test can reach for a script through a profile that exists but
 * does not own it. The expected errors are built once at the top and compared as whole values.
 * Each test starts from a fresh fixture and takes its script from one valid template.
 */
#include "teleprompter/script_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/teleprompter.h"
#include "support/db_seed.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::teleprompter {
namespace {

const auto kInvalid = lib::detailed_error(lib::ErrorKind::Validation, "error.validation", kInvalidScriptText);
const auto kNoProfile =
    lib::detailed_error(lib::ErrorKind::Validation, "error.validation", "Pilih atau simpan profil dahulu.");
const auto kNotInProfile =
    lib::detailed_error(lib::ErrorKind::NotFound, "error.not_found", "Naskah tidak ditemukan pada profil ini");

// A script that passes the rules, so a test that changes one field knows what a refusal is about.
// The blanks around the title are there for the trimming check, and the closing true, 5 and 6 are
// values a save is expected to replace.
TeleprompterScript script(std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e", std::string profile = "p") {
  return {std::move(id), std::move(profile), "  Intro  ", "", "", "", "Hello, I am Ana.", true, 5, 6};
}

class ScriptCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
  }
  // Keeps the payloads of the change events in the order the app recorded them, one profile id per
  // event, so a repeated id means repeated announcements.
  std::vector<std::string> announced() {
    std::vector<std::string> profiles;
    for (const auto& event : app.events()) {
      if (event.name == kTeleprompterChangedEvent) profiles.push_back(event.payload.get<std::string>());
    }
    return profiles;
  }
  test::TempDatabase db;
  testing::TestApp app;
};

TEST_F(ScriptCommands, TheScriptRulesAtTheirEdges) {
  // Limits are tried on both sides, such as 240 and 241 bytes for the title. The trailing-blank
  // case shows that the length counts before trimming: 240 letters and a blank are refused, though
  // the trimmed title would fit.
  const struct {
    const char* what;
    std::function<void(TeleprompterScript&)> change;
    bool accepted;
  } cases[] = {
      {"braced id", [](TeleprompterScript& s) { s.id = "{0F8FAD5B-D9CB-469F-A165-70867728950E}"; }, true},
      {"id no UUID", [](TeleprompterScript& s) { s.id = "script-1"; }, false},
      {"general profile", [](TeleprompterScript& s) { s.profileId = "__general__"; }, false},
      {"blank profile", [](TeleprompterScript& s) { s.profileId = " "; }, false},
      {"blank title", [](TeleprompterScript& s) { s.title = "\u00a0\t"; }, false},
      {"blank content", [](TeleprompterScript& s) { s.content = "\n"; }, false},
      {"title of 240 bytes", [](TeleprompterScript& s) { s.title = std::string(240, 't'); }, true},
      {"title of 241 bytes by a trailing blank", [](TeleprompterScript& s) { s.title = std::string(240, 't') + " "; },
       false},
      {"position of 501", [](TeleprompterScript& s) { s.position = std::string(501, 'p'); }, false},
      {"company of 501", [](TeleprompterScript& s) { s.company = std::string(501, 'c'); }, false},
      {"vacancy of 40000", [](TeleprompterScript& s) { s.vacancy = std::string(40'000, 'v'); }, true},
      {"vacancy of 40001", [](TeleprompterScript& s) { s.vacancy = std::string(40'001, 'v'); }, false},
      {"content of 200000", [](TeleprompterScript& s) { s.content = std::string(200'000, 'x'); }, true},
      {"content of 200001", [](TeleprompterScript& s) { s.content = std::string(200'001, 'x'); }, false},
  };
  for (const auto& c : cases) {
    auto s = script();
    c.change(s);
    const auto saved = teleprompter_save(s, app, db.repo());
    EXPECT_EQ(saved.has_value(), c.accepted) << c.what;
    if (!saved) {
      EXPECT_EQ(saved.error(), kInvalid) << c.what;
    }
    // Most cases share one script id, so a row left by an accepted case would still be there for
    // the next save.
    db.exec("DELETE FROM teleprompter_scripts");
  }
}

TEST_F(ScriptCommands, SaveTrimsTheTitleSetsTheTimesAndAnnounces) {
  ASSERT_TRUE(teleprompter_save(script(), app, db.repo()));
  const auto listed = *teleprompter_list("p", db.repo());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].title, "Intro");
  EXPECT_FALSE(listed[0].selected);
  // The script was passed in with 5 and 6, so a value in present-day milliseconds shows that the
  // save sets the time itself.
  EXPECT_GT(listed[0].createdAt, 1'700'000'000'000);
  EXPECT_EQ(announced(), std::vector<std::string>{"p"});

  // A script of another profile: refused, nothing announced.
  EXPECT_EQ(teleprompter_save(script(listed[0].id, "q"), app, db.repo()).error(), kNotInProfile);
  // Still the one event of the first save.
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(ScriptCommands, TheProfileMustBeStored) {
  EXPECT_EQ(teleprompter_save(script("0f8fad5b-d9cb-469f-a165-70867728950e", "ghost"), app, db.repo()).error(),
            kNoProfile);
  // List and select report the missing profile, while delete reports that the script is not in
  // that profile.
  for (const char* profile : {"__general__", "ghost"}) {
    EXPECT_EQ(teleprompter_list(profile, db.repo()).error(), kNoProfile) << profile;
    EXPECT_EQ(teleprompter_select(profile, "0f8fad5b-d9cb-469f-a165-70867728950e", app, db.repo()).error(), kNoProfile);
    EXPECT_EQ(teleprompter_delete(profile, "0f8fad5b-d9cb-469f-a165-70867728950e", app, db.repo()).error(),
              kNotInProfile);
  }
  EXPECT_TRUE(announced().empty());
}

TEST_F(ScriptCommands, SelectAndDeleteAnnounceTheProfile) {
  const auto a = script("0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(teleprompter_save(a, app, db.repo()));
  ASSERT_TRUE(teleprompter_select("p", a.id, app, db.repo()));
  EXPECT_EQ(teleprompter_select("q", a.id, app, db.repo()).error(), kNotInProfile);
  // The refused select through q has left the selection in p alone.
  EXPECT_TRUE((*teleprompter_list("p", db.repo()))[0].selected);
  ASSERT_TRUE(teleprompter_delete("p", a.id, app, db.repo()));
  // One event each for the save, the select and the delete; the refused select added none.
  EXPECT_EQ(announced(), (std::vector<std::string>{"p", "p", "p"}));
}

}  // namespace
}  // namespace parlune::teleprompter
