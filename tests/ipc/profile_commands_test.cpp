/*
 * Calls the profile commands by name through a SettingsApp and checks the answer text, the rows
 * and settings left behind, and the events sent to the pages. Profiles are built as JSON, changed
 * a field at a time and saved; later reads and deletes work on what those saves stored. Each test
 * gets a new fixture, so event counts start at zero and add up until the test ends.
 */
#include "ipc/profile_commands.h"

#include <gtest/gtest.h>

#include "support/settings_app.h"

namespace parlune::ipc {
namespace {

using platform::CommandAnswer;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

nlohmann::json profile_json(const std::string& id = "p1") {
  return {{"id", id},
          {"name", "Ana"},
          {"jobTitle", "Engineer"},
          {"resumeContent", ""},
          {"resumeDigest", ""},
          {"jobDescription", ""},
          {"notes", ""},
          {"customInstructions", ""},
          {"notesLanguage", "Indonesian"},
          {"answerLanguage", "English"},
          {"codingLanguage", "Python"},
          {"createdAt", 10},
          {"updatedAt", 10}};
}

// Takes the profile by value, so calls can be nested to change several fields while the caller's
// object stays as it was.
nlohmann::json with(nlohmann::json profile, const char* key, nlohmann::json value) {
  profile[key] = std::move(value);
  return profile;
}

CommandAnswer plain(const char* code, const char* message_id) {
  return {CommandAnswer::Kind::Failure, nlohmann::ordered_json{{"code", code}, {"messageId", message_id}}.dump()};
}

class ProfileCommands : public ::testing::Test {
 protected:
  CommandAnswer save(const nlohmann::json& profile) { return app.call("profile_save", {{"profile", profile}}); }
  // An unknown id does not fail the parse, as the failure body is JSON too; its profile fields
  // then read as null.
  nlohmann::json get(const std::string& id) {
    return nlohmann::json::parse(app.call("profile_get", {{"id", id}}).body);
  }
  test::SettingsApp app;
};

TEST_F(ProfileCommands, SaveChecksInOrderAndStoresNothingWhenRefused) {
  // The first case has both the name and the job title blank and expects the name error, which
  // pins the order; the ideographic space U+3000 counts as blank. The last has 14004 characters of
  // notes, 3501 tokens at four characters each. That is below the total of 6000, so a limit
  // narrower than the total refuses it.
  const struct {
    nlohmann::json profile;
    CommandAnswer answer;
  } cases[] = {
      {with(with(profile_json(), "name", " \u3000"), "jobTitle", ""), plain("Validation", "error.profile_name_empty")},
      {with(profile_json(), "jobTitle", "\t"), plain("Validation", "error.profile_job_title_empty")},
      {with(profile_json(), "codingLanguage", " "), plain("Validation", "error.profile_languages_required")},
      {with(profile_json(), "notes", std::string(14004, 'n')),
       {CommandAnswer::Kind::Failure,
        R"x({"code":"OverBudget","messageId":"error.profile_over_budget","details":"Total tokens: 3501 / 6000 (resume: 0, jd: 0, notes: 3501, custom: 0)"})x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(save(c.profile), c.answer) << c.profile.dump().substr(0, 100);
  EXPECT_EQ(app.call("profile_list").body, "[]");
  EXPECT_TRUE(app.events("profiles-changed").empty());
  // A missing field is refused before the command runs.
  auto partial = profile_json();
  partial.erase("notes");
  EXPECT_EQ(save(partial).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(ProfileCommands, ABlankDigestIsMadeFromTheResumeAndOnlyThen) {
  // Makes 11 + 20 * 412 = 8251 characters, roughly 2060 tokens at four characters each, which the
  // preview finds too many.
  std::string resume = "EXPERIENCE\n";
  for (int year = 2001; year <= 2020; ++year)
    resume += "Job | " + std::to_string(year) + "\n" + std::string(400, 'w') + "\n";
  // The preview counts the raw résumé while the digest is blank; the save counts its digest.
  const auto preview = nlohmann::json::parse(
      app.call("profile_token_budget", {{"profile", with(profile_json(), "resumeContent", resume)}}).body);
  EXPECT_FALSE(preview["isValid"].get<bool>());
  ASSERT_EQ(save(with(profile_json(), "resumeContent", resume)), kNull);
  const auto digest = get("p1")["resumeDigest"].get<std::string>();
  // 2020 is the last job in the text and 2001 the first, so the digest is not just the résumé cut
  // off at its end.
  EXPECT_NE(digest.find("Job | 2020"), std::string::npos);
  EXPECT_EQ(digest.find("Job | 2001"), std::string::npos);

  // With no résumé there is nothing to make a digest from, and the two spaces are stored
  // untrimmed.
  ASSERT_EQ(save(with(profile_json("p2"), "resumeDigest", "  ")), kNull);
  EXPECT_EQ(get("p2")["resumeDigest"], "  ");
  // One event for each of the two saves; the preview sent none.
  EXPECT_EQ(app.events("profiles-changed").size(), 2u);
  EXPECT_EQ(app.call("profile_get", {{"id", "nope"}}),
            (CommandAnswer{CommandAnswer::Kind::Failure,
                           R"({"code":"NotFound","messageId":"error.profile_not_found","details":"nope"})"}));
}

TEST_F(ProfileCommands, DeleteClearsTheConfigurationThatNamedTheProfile) {
  ASSERT_EQ(save(profile_json("p1")), kNull);
  ASSERT_EQ(save(profile_json("p2")), kNull);
  app.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"profileId":"p1","interviewPlanId":"plan","knowledgeIds":["k"]}'))");

  // The configuration names p1, so removing p2 must leave it alone and send no assistant-config
  // event.
  ASSERT_EQ(app.call("profile_delete", {{"id", "p2"}}), kNull);
  EXPECT_TRUE(app.events("assistant-config").empty());
  ASSERT_EQ(app.call("profile_delete", {{"id", "p1"}}), kNull);
  const auto config = nlohmann::ordered_json::parse(*app.setting("assistant_config"));
  EXPECT_TRUE(config["profileId"].is_null() && config["interviewPlanId"].is_null());
  EXPECT_EQ(config["knowledgeIds"], nlohmann::json::array());
  ASSERT_EQ(app.events("assistant-config").size(), 1u);
  EXPECT_EQ(app.events("assistant-config")[0].dump(), config.dump());

  // An unknown id still tells the pages.
  ASSERT_EQ(app.call("profile_delete", {{"id", "ghost"}}), kNull);
  EXPECT_EQ(app.events("profile-removed"), (std::vector<nlohmann::ordered_json>{"p2", "p1", "ghost"}));
  // Two saves and three deletes, the one for the unknown id included.
  EXPECT_EQ(app.events("profiles-changed").size(), 5u);
}

TEST_F(ProfileCommands, DeleteAfterTheRowWentStillTellsThePagesWhenTheConfigurationFails) {
  ASSERT_EQ(save(profile_json()), kNull);
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', 'not json'))");
  // The failure is answered although the row is gone and both events went out, so a caller must
  // not read it as a profile still there.
  EXPECT_EQ(app.call("profile_delete", {{"id", "p1"}}), plain("PreferencesInvalid", "error.preferences_invalid"));
  EXPECT_EQ(app.call("profile_list").body, "[]");
  EXPECT_EQ(app.events("profile-removed").size(), 1u);
  EXPECT_EQ(app.events("profiles-changed").size(), 2u);
}

TEST_F(ProfileCommands, DeleteWaitsForNoSessionButSaveDoesNot) {
  ASSERT_EQ(save(profile_json()), kNull);
  auto receiver = app.start_session();
  EXPECT_EQ(app.call("profile_delete", {{"id", "p1"}}), plain("SessionActive", "error.session_active"));
  EXPECT_EQ(save(with(profile_json(), "name", "Ana Maria")), kNull);
  EXPECT_EQ(get("p1")["name"], "Ana Maria");
  EXPECT_EQ(get("p1")["updatedAt"], 11);  // re-sent revision 10 moves on
}

}  // namespace
}  // namespace parlune::ipc
