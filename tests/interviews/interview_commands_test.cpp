/*
 * Runs the interview and company commands against a seeded database and compares their answers,
 * the stored rows and the change events. The builders give complete valid records, and each test
 * alters the few fields it is about. Accepted writes answer null and announce a change, while
 * refused ones must leave neither a row nor an event. Rows are also put in by SQL where a test
 * needs state that these commands do not create.
 */
#include "interviews/interview_commands.h"

#include <gtest/gtest.h>

#include "interviews/record_checks.h"
#include "support/db_seed.h"
#include "support/settings_app.h"

namespace parlune::interviews {
namespace {

using platform::CommandAnswer;

// What an accepted save or delete answers.
const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};
constexpr const char* kPlanId = "8d5e1f3a-2b4c-4d6e-8f00-112233445566";
constexpr const char* kCompanyId = "00000000-0000-4000-8000-00000000000c";

// Answers are compared as text, so the ordered JSON type is needed to keep code, messageId and
// details in this order; the plain type would sort them by name.
CommandAnswer refused(const std::string& details) {
  return {
      CommandAnswer::Kind::Failure,
      nlohmann::ordered_json{{"code", "Validation"}, {"messageId", "error.validation"}, {"details", details}}.dump()};
}

// Several texts have spaces around them to show which ones a save trims. No company or script is
// named, so a plan can be saved with only its profile in place.
nlohmann::json plan_json(const std::string& id = kPlanId, const std::string& profile = "p") {
  return {{"id", id},
          {"profileId", profile},
          {"title", "  Backend interview  "},
          {"position", " Engineer "},
          {"vacancy", "Go, Kafka"},
          {"stage", " HR "},
          {"format", "online"},
          {"timeZone", "Asia/Jakarta"},
          {"durationMinutes", 60},
          {"location", ""},
          {"meetingUrl", "https://meet.example/x"},
          {"interviewer", ""},
          {"notes", " keep "},
          {"questions", ""},
          {"followUp", ""},
          {"status", "draft"},
          {"sourceLanguage", "English"},
          {"answerLanguage", "English"},
          {"translationLanguage", "Indonesian"},
          {"translations", false},
          {"answerStyle", "natural"},
          {"answerLength", "balanced"},
          {"preparation", nlohmann::json::array()},
          {"createdAt", 1},
          {"updatedAt", 1}};
}

nlohmann::json company_json() {
  return {{"id", kCompanyId},
          {"name", " Acme "},
          {"location", ""},
          {"website", "https://acme.example"},
          {"industry", ""},
          {"about", ""},
          {"products", ""},
          {"researchNotes", ""},
          {"sourceUrls", nlohmann::json::array()},
          {"researchedOn", ""},
          {"createdAt", 0},
          {"updatedAt", 0}};
}

class InterviewCommands : public ::testing::Test {
 protected:
  // Plans must belong to a stored profile. The second one serves the tests that need a script or a
  // plan to belong to someone else.
  void SetUp() override {
    test::seed_profile(app.db, "p");
    test::seed_profile(app.db, "q");
  }
  nlohmann::json list(const char* command) { return nlohmann::json::parse(app.call(command).body); }
  test::SettingsApp app;
};

TEST_F(InterviewCommands, SaveTrimsTitleAndPositionKeepsTheFirstCreationAndListsNewestFirst) {
  // The company goes first, because a plan naming an unknown company is refused.
  ASSERT_EQ(app.call("company_save", {{"company", company_json()}}), kNull);
  auto plan = plan_json();
  plan["companyId"] = kCompanyId;
  ASSERT_EQ(app.call("interview_save", {{"plan", plan}}), kNull);
  const auto first = list("interview_list")[0];
  EXPECT_EQ(first["title"], "Backend interview");
  EXPECT_EQ(first["position"], "Engineer");
  // The stage keeps its spaces, unlike the title and the position.
  EXPECT_EQ(first["stage"], " HR ");
  EXPECT_EQ(first["companyId"], kCompanyId);

  ASSERT_EQ(app.call("interview_save", {{"plan", plan_json("00000000-0000-4000-8000-000000000002")}}), kNull);
  // The first plan is saved again after another one, so its update time moves while its creation
  // time must not. The createdAt of 1 in the sent plan takes no part in the comparison.
  ASSERT_EQ(app.call("interview_save", {{"plan", plan}}), kNull);
  const auto plans = list("interview_list");
  ASSERT_EQ(plans.size(), 2u);
  // Newest save first, equal times by id (saves may share a millisecond).
  const bool ordered = plans[0]["updatedAt"] > plans[1]["updatedAt"] ||
                       (plans[0]["updatedAt"] == plans[1]["updatedAt"] && plans[0]["id"] < plans[1]["id"]);
  EXPECT_TRUE(ordered) << plans.dump();
  // Equal times are ordered by id, so either plan may come first and the saved one has to be
  // picked by its id.
  const auto resaved = plans[0]["id"] == kPlanId ? plans[0] : plans[1];
  EXPECT_EQ(resaved["createdAt"], first["createdAt"]);
  EXPECT_GE(resaved["updatedAt"].get<std::int64_t>(), first["updatedAt"].get<std::int64_t>());
  EXPECT_EQ(list("company_list")[0]["name"], "Acme");

  // Deleting the company keeps the plan without it.
  ASSERT_EQ(app.call("company_delete", {{"id", kCompanyId}}), kNull);
  EXPECT_TRUE(list("interview_list")[0]["companyId"].is_null());
  // One event for each accepted write: the company's save, three plan saves and the company's
  // deletion.
  EXPECT_EQ(app.events("interviews-changed").size(), 5u);
}

TEST_F(InterviewCommands, SaveChecksTheProfileTheScriptAndTheCompany) {
  EXPECT_EQ(app.call("interview_save", {{"plan", plan_json(kPlanId, "missing")}}),
            refused("Simpan profil terlebih dahulu."));
  // The script exists but belongs to profile q while the plan is for p, so the refusal is about
  // the owner and not about a missing row.
  app.db.exec(
      "INSERT INTO teleprompter_scripts (id, profile_id, title, content, created_at, updated_at) VALUES "
      "('script-q', 'q', 'Intro', 'Hello', 1, 1)");
  auto plan = plan_json();
  plan["introductionScriptId"] = "script-q";
  EXPECT_EQ(app.call("interview_save", {{"plan", plan}}),
            refused("Naskah perkenalan harus berasal dari profil yang dipilih."));
  plan = plan_json();
  plan["companyId"] = "no-such-company";
  // Only the kind of answer is checked here, not its text.
  EXPECT_EQ(app.call("interview_save", {{"plan", plan}}).kind, CommandAnswer::Kind::Failure);
  plan = plan_json();
  plan["durationMinutes"] = 481;
  EXPECT_EQ(app.call("interview_save", {{"plan", plan}}), refused(kInvalidPlanText));
  // After four refusals nothing may be stored or announced.
  EXPECT_EQ(list("interview_list"), nlohmann::json::array());
  EXPECT_TRUE(app.events("interviews-changed").empty());
}

TEST_F(InterviewCommands, TheConfiguredPlanCannotBeDeletedAndAProfileMoveDropsAnalyses) {
  ASSERT_EQ(app.call("interview_save", {{"plan", plan_json()}}), kNull);
  // Builds the settings value {"interviewPlanId":"<plan id>"}, which makes the plan the active one
  // and so blocks its deletion.
  app.db.exec(std::string(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"interviewPlanId":")") +
              kPlanId + R"("}'))");
  EXPECT_EQ(app.call("interview_delete", {{"id", kPlanId}}),
            refused("Lepaskan rencana aktif di ruang kerja sebelum menghapusnya."));
  // Gives the plan one analysis made for profile p. Saving the plan under q must remove it, which
  // the count of 0 shows.
  app.db.exec(
      "INSERT INTO job_analyses (owner, plan_id, profile_id, snapshot) "
      "SELECT 'user', id, profile_id, '{}' FROM interview_plans");
  ASSERT_EQ(app.call("interview_save", {{"plan", plan_json(kPlanId, "q")}}), kNull);
  EXPECT_EQ(app.db.scalar("SELECT COUNT(*) FROM job_analyses"), 0);

  // With null in place of the id the plan is released and can be deleted.
  app.db.exec(R"(UPDATE settings SET value = '{"interviewPlanId":null}')");
  EXPECT_EQ(app.call("interview_delete", {{"id", kPlanId}}), kNull);
  // Deleting an id that does not exist is accepted like any other deletion.
  EXPECT_EQ(app.call("interview_delete", {{"id", "unknown"}}), kNull);
  EXPECT_EQ(list("interview_list"), nlohmann::json::array());
}

TEST_F(InterviewCommands, ChangesWaitForTheSessionAndItsFinalizing) {
  const std::string guard = "Akhiri sesi sebelum menyimpan atau menghapus rencana/perusahaan. Draft tetap tersedia.";
  // The duration is changed so that the guard's text has to win over whatever the check of the
  // plan itself would say.
  auto broken = plan_json();
  broken["durationMinutes"] = 1;
  {
    // The receiver is held for the length of the block, so the session counts as running during
    // both calls.
    auto receiver = app.start_session();
    EXPECT_EQ(app.call("interview_save", {{"plan", broken}}), refused(guard));
    EXPECT_EQ(app.call("company_save", {{"company", company_json()}}), refused(guard));
  }
  // Clears the session's sender, so that the finalizing flag alone has to hold back the two
  // deletions below.
  app.sessions->command_sender.lock()->reset();
  app.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(app.call("interview_delete", {{"id", kPlanId}}), refused(guard));
  EXPECT_EQ(app.call("company_delete", {{"id", kCompanyId}}), refused(guard));
  // Reading stays possible while changes are held back.
  EXPECT_EQ(app.call("interview_list").body, "[]");
  EXPECT_TRUE(app.events("interviews-changed").empty());
}

}  // namespace
}  // namespace parlune::interviews
