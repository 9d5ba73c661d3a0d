/*
 * Runs the profile commands against a whole test application and checks the exact answers, the
 * rows read back and the events sent to the pages. One fixture saves, reads and deletes profiles;
 * the other imports a CV through queued dialog answers or a grant for a dropped file. Each test
 * builds its own application, so rows, settings and recorded events do not carry over. The test
 * wall clock lives outside that application, so the test that sets it also puts it back.
 */
#include "profile/profile_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/clock.h"
#include "support/settings_app.h"

namespace parlune::profile {
namespace {

using platform::CommandAnswer;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

// Passes the save checks as it stands, so a case that changes one field knows which check
// answered. Saves that keep the default id update the same row.
nlohmann::json profile_record_json(const std::string& id = "p1") {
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

// Works on its own copy of the record, so calls can be nested to change several fields and the
// caller's record stays as it was.
nlohmann::json with(nlohmann::json profile, const char* key, nlohmann::json value) {
  profile[key] = std::move(value);
  return profile;
}

// Answers are compared as text, so the ordered JSON matters: code must come before messageId, as
// the command writes them.
CommandAnswer plain(const char* code, const char* message_id) {
  return {CommandAnswer::Kind::Failure, nlohmann::ordered_json{{"code", code}, {"messageId", message_id}}.dump()};
}

class ProfileCommands : public ::testing::Test {
 protected:
  CommandAnswer save(const nlohmann::json& profile) { return app.call("profile_save", {{"profile", profile}}); }
  // Parses the body without looking at the kind of answer, so it is meant for ids that exist; a
  // failure would come back as its error object.
  nlohmann::json get(const std::string& id) {
    return nlohmann::json::parse(app.call("profile_get", {{"id", id}}).body);
  }
  test::SettingsApp app;
};

TEST_F(ProfileCommands, SaveChecksInOrderAndStoresNothingWhenRefused) {
  const struct {
    nlohmann::json profile;
    CommandAnswer answer;
  } cases[] = {
      {with(with(profile_record_json(), "name", " \u3000"), "jobTitle", ""),
       plain("Validation", "error.profile_name_empty")},
      {with(profile_record_json(), "jobTitle", "\t"), plain("Validation", "error.profile_job_title_empty")},
      {with(profile_record_json(), "codingLanguage", " "), plain("Validation", "error.profile_languages_required")},
      {with(profile_record_json(), "notes", std::string(14004, 'n')),
       {CommandAnswer::Kind::Failure,
        R"x({"code":"OverBudget","messageId":"error.profile_over_budget","details":"Total tokens: 3501 / 6000 (resume: 0, jd: 0, notes: 3501, custom: 0)"})x"}},
  };
  // The first case has a blank name and a blank job title, and the answer about the name fixes the
  // order of the checks. It also shows that the wide space U+3000 counts as blank. In the last
  // case 14004 letters at four to a token make 3501 tokens, well under the total of 6000, so it is
  // a limit on the notes alone that refuses.
  for (const auto& c : cases) EXPECT_EQ(save(c.profile), c.answer) << c.profile.dump().substr(0, 100);
  // Looked at after all the cases, so a single refused save that stored or announced something
  // would show here.
  EXPECT_EQ(app.call("profile_list").body, "[]");
  EXPECT_TRUE(app.events("profiles-changed").empty());
  // A missing field is refused before the command runs.
  auto partial = profile_record_json();
  // The kind tells the two apart: the checks above answer with a Failure, an incomplete record
  // with a Rejection.
  partial.erase("notes");
  EXPECT_EQ(save(partial).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(ProfileCommands, ABlankDigestIsMadeFromTheResumeAndOnlyThen) {
  // Twenty jobs of 412 bytes after an 11-byte heading make 8251 bytes, about 2063 tokens. That is
  // below the total of 6000, so the preview can only be invalid through a limit on the resume
  // itself.
  std::string resume = "EXPERIENCE\n";
  for (int year = 2001; year <= 2020; ++year)
    resume += "Job | " + std::to_string(year) + "\n" + std::string(400, 'w') + "\n";
  // The preview counts the raw résumé while the digest is blank; the save counts its digest.
  const auto preview = nlohmann::json::parse(
      app.call("profile_token_budget", {{"profile", with(profile_record_json(), "resumeContent", resume)}}).body);
  EXPECT_FALSE(preview["isValid"].get<bool>());
  ASSERT_EQ(save(with(profile_record_json(), "resumeContent", resume)), kNull);
  const auto digest = get("p1")["resumeDigest"].get<std::string>();
  // The years run upwards, so a plain cut after the first part would keep 2001 and lose 2020.
  // Finding the reverse shows that the digest favours the recent jobs.
  EXPECT_NE(digest.find("Job | 2020"), std::string::npos);
  EXPECT_EQ(digest.find("Job | 2001"), std::string::npos);

  // With no resume there is nothing to make a digest from, and the blank digest is stored exactly
  // as sent, spaces included.
  ASSERT_EQ(save(with(profile_record_json("p2"), "resumeDigest", "  ")), kNull);
  EXPECT_EQ(get("p2")["resumeDigest"], "  ");
  // One event for each accepted save; the preview and the reads add none.
  EXPECT_EQ(app.events("profiles-changed").size(), 2u);
  EXPECT_EQ(app.call("profile_get", {{"id", "nope"}}),
            (CommandAnswer{CommandAnswer::Kind::Failure,
                           R"({"code":"NotFound","messageId":"error.profile_not_found","details":"nope"})"}));
}

TEST_F(ProfileCommands, DeleteClearsTheConfigurationThatNamedTheProfile) {
  ASSERT_EQ(save(profile_record_json("p1")), kNull);
  ASSERT_EQ(save(profile_record_json("p2")), kNull);
  // Written straight to the table, so the configuration names p1 together with a plan and a
  // knowledge id that the delete has to clear as well.
  app.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"profileId":"p1","interviewPlanId":"plan","knowledgeIds":["k"]}'))");

  // The profile that the configuration does not name goes first. Events accumulate, so their
  // absence can only be checked before p1 is deleted.
  ASSERT_EQ(app.call("profile_delete", {{"id", "p2"}}), kNull);
  EXPECT_TRUE(app.events("assistant-config").empty());
  ASSERT_EQ(app.call("profile_delete", {{"id", "p1"}}), kNull);
  const auto config = nlohmann::ordered_json::parse(*app.setting("assistant_config"));
  EXPECT_TRUE(config["profileId"].is_null() && config["interviewPlanId"].is_null());
  // The knowledge list becomes an empty array, while the two single ids become null.
  EXPECT_EQ(config["knowledgeIds"], nlohmann::json::array());
  ASSERT_EQ(app.events("assistant-config").size(), 1u);
  // Comparing the dumps also compares key order: the pages get the configuration just as it was
  // stored.
  EXPECT_EQ(app.events("assistant-config")[0].dump(), config.dump());

  // An unknown id still tells the pages.
  ASSERT_EQ(app.call("profile_delete", {{"id", "ghost"}}), kNull);
  EXPECT_EQ(app.events("profile-removed"), (std::vector<nlohmann::ordered_json>{"p2", "p1", "ghost"}));
  // Two saves and three deletes, the unknown id included.
  EXPECT_EQ(app.events("profiles-changed").size(), 5u);
}

TEST_F(ProfileCommands, DeleteAfterTheRowWentStillTellsThePagesWhenTheConfigurationFails) {
  ASSERT_EQ(save(profile_record_json()), kNull);
  // This value does not parse, so the delete fails at the configuration step, when the row is
  // already gone. Callers must not read that failure as nothing having happened.
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', 'not json'))");
  EXPECT_EQ(app.call("profile_delete", {{"id", "p1"}}), plain("PreferencesInvalid", "error.preferences_invalid"));
  EXPECT_EQ(app.call("profile_list").body, "[]");
  EXPECT_EQ(app.events("profile-removed").size(), 1u);
  // One event comes from the save and one from the failed delete; without the second, pages would
  // go on showing a profile that no longer exists.
  EXPECT_EQ(app.events("profiles-changed").size(), 2u);
}

TEST_F(ProfileCommands, DeleteWaitsForNoSessionButSaveDoesNot) {
  ASSERT_EQ(save(profile_record_json()), kNull);
  // Held until the end of the test, because the session has to be running for both the refused
  // delete and the accepted save.
  auto receiver = app.start_session();
  EXPECT_EQ(app.call("profile_delete", {{"id", "p1"}}), plain("SessionActive", "error.session_active"));
  EXPECT_EQ(save(with(profile_record_json(), "name", "Ana Maria")), kNull);
  EXPECT_EQ(get("p1")["name"], "Ana Maria");
}

TEST_F(ProfileCommands, ASaveStampsItsOwnRevision) {
  // The clock stands still from here on, so any later change of the revision comes from the save
  // itself and not from passing time.
  base::set_test_wall_clock(5'000);
  ASSERT_EQ(save(profile_record_json()), kNull);
  EXPECT_EQ(get("p1")["updatedAt"], 5'000);
  // Neither a re-sent revision nor one from the future is stored: the revision moves on by the save.
  for (const std::int64_t sent : {5'000, 9'000'000}) {
    ASSERT_EQ(save(with(profile_record_json(), "updatedAt", sent)), kNull);
  }
  // The first save stored 5000. The two that follow find the clock still at 5000 and each go one
  // past the stored revision, to 5001 and then 5002, whatever the page sent.
  EXPECT_EQ(get("p1")["updatedAt"], 5'002);
  // Back to the real clock, or later tests in the same process would still read 5000.
  base::set_test_wall_clock(std::nullopt);
}

class ProfileImport : public ::testing::Test {
 protected:
  // Without a source the arguments stay an empty object and the command opens the dialog; with one
  // it looks for a matching dropped-file grant. The window is passed along because permission
  // depends on it.
  CommandAnswer import(const std::string& window, std::optional<std::string> source = std::nullopt) {
    nlohmann::json arguments = nlohmann::json::object();
    if (source) arguments["sourcePath"] = *source;
    return *testing::call_command(app.commands, *app.app, "profile_import_cv", arguments, window);
  }
  // Binary mode keeps line ends as written on every platform. The temporary stream closes at the
  // end of its statement, so the file is complete before the path is returned.
  std::string write(const std::string& name, const std::string& content) {
    const auto path = folder.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // Moves the time of the drop into the past, so a grant's lifetime can be tested without waiting.
  void drop(const std::string& path, std::chrono::seconds age = std::chrono::seconds(0)) {
    profile::grant_dropped_file(*app.cv_grant, {path}, std::chrono::steady_clock::now() - age);
  }
  platform::memory::MemoryDialogs& dialogs() { return app.app->memory().dialogs; }

  test::SettingsApp app;
  test::TempFolder folder;
};

// Hands back the raw body of a failure, so a failed import shows its error in the mismatch instead
// of throwing on a missing key.
std::string field(const CommandAnswer& answer, const char* key) {
  if (answer.kind != CommandAnswer::Kind::Json) return answer.body;
  return nlohmann::json::parse(answer.body)[key].get<std::string>();
}

TEST_F(ProfileImport, TheDialogOpensFromBothWindowsWithOneFilter) {
  using Outcome = platform::FileChoice::Outcome;
  const auto cv = write("Ana.txt", "Ana Putri\nEngineer\n");
  dialogs().queue_open_answer({Outcome::Path, cv});
  dialogs().queue_open_answer({Outcome::Path, cv});
  dialogs().queue_open_answer({Outcome::Cancelled, ""});
  dialogs().queue_open_answer({Outcome::NotAPath, ""});

  const auto answer = import("settings");
  // The file ends with a line break and the text does not: the import trims it. The source name is
  // the bare file name, without its folder.
  EXPECT_EQ(field(answer, "text"), "Ana Putri\nEngineer");
  EXPECT_EQ(field(answer, "sourceName"), "Ana.txt");
  EXPECT_EQ(field(import("overlay"), "text"), "Ana Putri\nEngineer");
  EXPECT_EQ(import("settings"), plain("Cancelled", "error.file_dialog_cancelled"));
  EXPECT_EQ(import("overlay"), plain("ParseFailed", "error.invalid_file_path"));
  // This window is refused before a dialog opens, which the count of requests below confirms.
  EXPECT_EQ(import("practice"), plain("Forbidden", "error.permission_denied"));

  const auto requests = dialogs().open_requests();
  ASSERT_EQ(requests.size(), 4u);  // none for the refused window
  EXPECT_EQ(requests[0].texts.title, "Pilih CV atau resume");
  EXPECT_EQ(requests[1].window, "overlay");
  EXPECT_EQ(requests[0].filter.name, "CV / Resume");
  EXPECT_EQ(requests[0].filter.extensions, (std::vector<std::string>{"pdf", "docx", "txt", "md"}));
}

TEST_F(ProfileImport, AChosenPathMustBeAReadableFileOfAKnownType) {
  using Outcome = platform::FileChoice::Outcome;
  // A folder with an accepted extension gets past the type check, so it tests the failure to read.
  std::filesystem::create_directory(folder.path() / "folder.txt");
  const struct {
    std::string path;
    CommandAnswer answer;
  } cases[] = {
      {write("cv.rtf", "Ana"), plain("Unsupported", "error.unsupported_file_type")},
      {write("cv", "Ana"), plain("Unsupported", "error.unsupported_file_type")},
      {(folder.path() / "missing.txt").string(), plain("ParseFailed", "error.file_read_failed")},
      {(folder.path() / "folder.txt").string(), plain("ParseFailed", "error.file_read_failed")},
  };
  for (const auto& c : cases) {
    dialogs().queue_open_answer({Outcome::Path, c.path});
    EXPECT_EQ(import("settings"), c.answer) << c.path;
  }
  // Upper-case extensions are the same types.
  dialogs().queue_open_answer({Outcome::Path, write("CV.MD", "# Ana")});
  EXPECT_EQ(field(import("settings"), "sourceName"), "CV.MD");
}

TEST_F(ProfileImport, ADroppedFileIsNamedOnceFromTheSettingsWindowWithinItsLifetime) {
  const auto cv = write("cv.md", "Ana Putri");
  const auto forbidden = plain("Forbidden", "error.permission_denied");

  // Fourteen seconds is still in time and fifteen, tried below, is not: a grant has to be younger
  // than fifteen seconds.
  drop(cv, std::chrono::seconds(14));
  EXPECT_EQ(field(import("settings", cv), "text"), "Ana Putri");
  EXPECT_EQ(import("settings", cv), forbidden);  // taken by the first import

  drop(cv, std::chrono::seconds(15));
  EXPECT_EQ(import("settings", cv), forbidden);

  drop(cv);
  EXPECT_EQ(import("overlay", cv), forbidden);
  EXPECT_EQ(field(import("settings", cv), "text"), "Ana Putri");  // the overlay's refusal left the grant

  const auto other = write("other.md", "Budi");
  drop(cv);
  // The other file exists and is readable, but it was not the one dropped. Asking for it uses up
  // the grant for the dropped file.
  EXPECT_EQ(import("settings", other), forbidden);
  EXPECT_EQ(import("settings", cv), forbidden);  // a refusal consumes the grant too

  drop("cv.md");
  EXPECT_EQ(import("settings", "cv.md"), forbidden);  // relative paths never
  // A call that names a path never falls back to the dialog, even when it is refused.
  EXPECT_TRUE(dialogs().open_requests().empty());
}

}  // namespace
}  // namespace parlune::profile
