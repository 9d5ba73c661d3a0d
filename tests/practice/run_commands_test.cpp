/*
 * Checks the commands that save, list, read and delete practice runs and keep the question bank,
 * against a temporary database. Each command first refuses a window other than the practice one,
 * then checks its input and answers "invalid", and only then reaches the tables, whose failures
 * come back as Database errors. The limits are tested from one valid run that each case changes in
 * a single respect. Several tests count rows afterwards, because a refused call must leave nothing
 * behind.
 */
#include "practice/run_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/error_conversions.h"
#include "practice/practice_caller.h"
#include "support/db_seed.h"
#include "support/repeated_text.h"
#include "support/temp_database.h"

namespace parlune::practice {
namespace {

const std::string kRunId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The smallest useful run: one turn, so 0 is the one turn index that an earlier attempt may name.
PracticeRun valid_run() {
  PracticeRun run;
  run.id = kRunId;
  run.startedAt = 1000;
  run.setup.language = "id";
  run.setup.focus = "general";
  run.turns = {{"Ceritakan tentang diri Anda?", "Saya insinyur.", std::nullopt}};
  return run;
}

class RunCommands : public ::testing::Test {
 protected:
  // Saved questions belong to a profile, and the bank tests use this one; a run that names an
  // unknown profile is refused by the database.
  void SetUp() override { test::seed_profile(db, "p"); }
  test::TempDatabase db;
};

// Some arguments are invalid too, such as the id "abc" and the language "xx". The answer is still
// "unavailable", so the window is checked before the input, and its label is compared with regard
// to case.
TEST_F(RunCommands, OnlyThePracticeWindowIsAnswered) {
  for (const char* label : {"settings", "overlay", "Practice"}) {
    const platform::CallingWindow other{label};
    const auto unavailable = lib::practice_error("unavailable");
    EXPECT_EQ(practice_save_run(other, valid_run(), db.repo()).error(), unavailable);
    EXPECT_EQ(practice_history(other, std::nullopt, std::nullopt, db.repo()).error(), unavailable);
    EXPECT_EQ(practice_get_run(other, kRunId, db.repo()).error(), unavailable);
    EXPECT_EQ(practice_delete_run(other, "abc", db.repo()).error(), unavailable);
    EXPECT_EQ(practice_bank(other, std::nullopt, "xx", std::nullopt, std::nullopt, db.repo()).error(), unavailable);
  }
}

TEST_F(RunCommands, TheLimitsOfARun) {
  // Two-byte letters tell characters from bytes: 350 of them take 700 bytes and must still pass.
  const std::string letters350 = test::repeated("é", 350);
  const std::string answer2800 = test::repeated("ü", 2800);
  const struct {
    const char* what;
    std::function<void(PracticeRun&)> change;
    bool accepted;
  } cases[] = {
      {"braced upper-case id", [](PracticeRun& r) { r.id = "{0F8FAD5B-D9CB-469F-A165-70867728950E}"; }, true},
      {"id no UUID", [](PracticeRun& r) { r.id = "run-1"; }, false},
      {"start 0", [](PracticeRun& r) { r.startedAt = 0; }, false},
      {"no turns", [](PracticeRun& r) { r.turns.clear(); }, false},
      {"6 turns", [](PracticeRun& r) { r.turns.resize(6, r.turns[0]); }, true},
      {"7 turns", [](PracticeRun& r) { r.turns.resize(7, r.turns[0]); }, false},
      {"question of 350 letters", [&](PracticeRun& r) { r.turns[0].question = letters350; }, true},
      {"question of 351 letters", [&](PracticeRun& r) { r.turns[0].question = letters350 + "x"; }, false},
      {"349 letters between blanks",
       [&](PracticeRun& r) { r.turns[0].question = " " + test::repeated("a", 349) + " "; }, false},
      {"blank question", [](PracticeRun& r) { r.turns[0].question = " \t\n\u3000"; }, false},
      {"answer of 2800", [&](PracticeRun& r) { r.turns[0].answer = answer2800; }, true},
      {"answer of 2801", [&](PracticeRun& r) { r.turns[0].answer = answer2800 + "x"; }, false},
      {"answer of spaces", [](PracticeRun& r) { r.turns[0].answer = "   "; }, false},
      {"empty attempt",
       [](PracticeRun& r) {
         // An earlier attempt may be empty, although the answer of a turn may not be blank.
         r.previous = {{0, ""}};
       },
       true},
      {"attempt of a turn not there",
       [](PracticeRun& r) {
         // With one turn, index 1 points past the end.
         r.previous = {{1, "x"}};
       },
       false},
      {"7 attempts",
       [](PracticeRun& r) {
         r.previous.resize(7, {0, "x"});
       },
       false},
      {"attempt of 2801",
       [&](PracticeRun& r) {
         r.previous = {{0, answer2800 + "x"}};
       },
       false},
      {"feedback for every turn",
       [](PracticeRun& r) {
         // One item for the one turn: feedback needs as many items as there are turns.
         r.feedback = PracticeFeedback{{{std::nullopt, "a", "b", "c"}}};
       },
       true},
      {"feedback short of a turn",
       [](PracticeRun& r) {
         // Four turns are allowed, so the refusal comes from the three items that should be four.
         r.turns.resize(4, r.turns[0]);
         r.feedback = PracticeFeedback{std::vector<PracticeFeedbackItem>(3)};
       },
       false},
      {"strength of 1501",
       [](PracticeRun& r) {
         r.feedback = PracticeFeedback{{{std::nullopt, test::repeated("a", 1501), "", {}}}};
       },
       false},
      {"evidence of 240",
       [](PracticeRun& r) {
         // 240 letters of two bytes each are 480 bytes, so evidence too is limited by characters.
         r.feedback = PracticeFeedback{{{std::nullopt, "", "", test::repeated("ä", 240)}}};
       },
       true},
      {"evidence of 241",
       [](PracticeRun& r) {
         r.feedback = PracticeFeedback{{{std::nullopt, "", "", test::repeated("a", 241)}}};
       },
       false},
      {"language EN", [](PracticeRun& r) { r.setup.language = "EN"; }, false},
      {"analysis of 400-letter topic",
       [](PracticeRun& r) {
         // The longest topic shown to pass: 400 letters in 800 bytes.
         r.setup.analysis = PracticeAnalysis{"a1", test::repeated("f", 64), {"r1"}, {test::repeated("ö", 400)}};
       },
       true},
      {"requirement id of 17 bytes",
       [](PracticeRun& r) {
         r.setup.analysis = PracticeAnalysis{"a1", test::repeated("f", 64), {test::repeated("r", 17)}, {"t"}};
       },
       false},
      {"topics unlike ids",
       [](PracticeRun& r) {
         // Ids and topics belong together in pairs, so two ids with one topic are refused.
         r.setup.analysis = PracticeAnalysis{"a1", test::repeated("f", 64), {"r1", "r2"}, {"t"}};
       },
       false},
      {"five requirements",
       [](PracticeRun& r) {
         // Both lists have five entries, so the pairing rule is met and cannot be the cause of the
         // refusal.
         r.setup.analysis = PracticeAnalysis{"a1", test::repeated("f", 64), std::vector<std::string>(5, "r"),
                                             std::vector<std::string>(5, "t")};
       },
       false},
      {"short fingerprint",
       [](PracticeRun& r) {
         // One character short of the 64 that the accepted analysis has.
         r.setup.analysis = PracticeAnalysis{"a1", test::repeated("f", 63), {"r1"}, {"t"}};
       },
       false},
  };
  for (const auto& c : cases) {
    auto run = valid_run();
    c.change(run);
    const auto saved = practice_save_run(kPractice, run, db.repo());
    EXPECT_EQ(saved.has_value(), c.accepted) << c.what;
    if (!saved) {
      EXPECT_EQ(saved.error(), lib::practice_error("invalid")) << c.what;
    }
    // The cases share one id, so an accepted run is removed before the next case is saved.
    db.exec("DELETE FROM practice_runs");
  }
}

TEST_F(RunCommands, PositionAndCompanyAreTrimmedAndCutAndIdsStayAsSent) {
  auto run = valid_run();
  run.id = "URN:UUID:0F8FAD5B-D9CB-469F-A165-70867728950E";
  // Trimming comes before cutting: 160 letters remain. Cut first, the two leading blanks would
  // take up two places and leave 158.
  run.setup.position = "  " + test::repeated("Ж", 200) + " ";
  run.setup.company = "\tAcme\n";
  ASSERT_TRUE(practice_save_run(kPractice, run, db.repo()));
  const auto listed = *practice_history(kPractice, std::nullopt, std::nullopt, db.repo());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, run.id);
  EXPECT_EQ(listed[0].position, test::repeated("Ж", 160));
  EXPECT_EQ(listed[0].company, "Acme");
  EXPECT_TRUE(practice_get_run(kPractice, run.id, db.repo()));
  // The same UUID in its plain form is not found, since ids are compared as the text that was
  // sent.
  EXPECT_EQ(practice_get_run(kPractice, kRunId, db.repo()).error(), lib::practice_error("runMissing"));
}

TEST_F(RunCommands, GetDeleteAndTheStoredSnapshot) {
  ASSERT_TRUE(practice_save_run(kPractice, valid_run(), db.repo()));
  EXPECT_EQ(practice_delete_run(kPractice, "abc", db.repo()).error(), lib::practice_error("invalid"));
  // An unknown UUID deletes nothing and succeeds.
  EXPECT_TRUE(practice_delete_run(kPractice, "1f8fad5b-d9cb-469f-a165-70867728950e", db.repo()));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM practice_runs"), 1);

  // The row is still found by its id column, but the stored JSON now has a number where the id
  // should be a string, so reading the run fails and the details name that field.
  db.exec("UPDATE practice_runs SET snapshot='{\"id\":1}'");
  const auto broken = practice_get_run(kPractice, kRunId, db.repo());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, lib::ErrorKind::Database);
  EXPECT_NE(broken.error().details.value_or("").find("id"), std::string::npos);

  // Deleting does not depend on a readable snapshot, so a damaged run can still be removed.
  ASSERT_TRUE(practice_delete_run(kPractice, kRunId, db.repo()));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM practice_runs"), 0);

  auto other_profile = valid_run();
  // The profile id passes the input checks and fails only in the database, hence Database and not
  // "invalid".
  other_profile.setup.profileId = "missing";
  const auto refused = practice_save_run(kPractice, other_profile, db.repo());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, lib::ErrorKind::Database);
}

TEST_F(RunCommands, TheBankChecksLanguageThenAddThenRemove) {
  // The last row has a good question and a bad id to remove. The count of 0 after the loop shows
  // that both are checked before anything is added.
  const struct {
    const char* language;
    std::optional<std::string> add, remove;
  } refused[] = {
      {"EN", "Why us?", std::nullopt},
      {"en", "  \t ", std::nullopt},
      {"en", test::repeated("ß", 351), std::nullopt},
      {"en", "Why us?", "abc"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(practice_bank(kPractice, "p", c.language, c.add, c.remove, db.repo()).error(),
              lib::practice_error("invalid"));
  }
  EXPECT_EQ(db.scalar("SELECT count(*) FROM practice_questions_local"), 0);

  // 350 characters counted before trimming.
  EXPECT_FALSE(practice_bank(kPractice, "p", "en", " " + test::repeated("ß", 349) + " ", std::nullopt, db.repo()));
  // Two blanks, 347 letters and one blank make 350 characters, just within the limit, and 347 are
  // stored. The call above has 1 + 349 + 1 = 351 and is refused, though trimmed it would fit.
  const auto bank = practice_bank(kPractice, "p", "en", "  " + test::repeated("ß", 347) + " ", std::nullopt, db.repo());
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->size(), 1u);
  EXPECT_EQ((*bank)[0].question, test::repeated("ß", 347));
  // The upper-case form of a stored id is not the stored id.
  std::string upper = (*bank)[0].id;
  // toupper is undefined for negative values, which a plain char may have, hence the cast to
  // unsigned char.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An id that matches no row is no error; the bank comes back unchanged.
  EXPECT_EQ(practice_bank(kPractice, "p", "en", std::nullopt, upper, db.repo())->size(), 1u);
  EXPECT_TRUE(practice_bank(kPractice, "p", "en", std::nullopt, (*bank)[0].id, db.repo())->empty());
}

TEST_F(RunCommands, AFailedBankCallChangesNothing) {
  const std::string stored = "1f8fad5b-d9cb-469f-a165-70867728950e";
  // Inserted directly so that the test knows the id it will ask to remove.
  db.exec("INSERT INTO practice_questions_local (id, profile_id, language, question) VALUES ('" + stored +
          "', 'p', 'en', 'Old?')");
  // In SQLite, RAISE(FAIL) stops the statement but neither undoes earlier changes nor ends the
  // transaction. If the new question was already added, the command itself has to roll it back.
  db.exec(
      "CREATE TRIGGER refuse_removal BEFORE DELETE ON practice_questions_local "
      "BEGIN SELECT RAISE(FAIL, 'removal refused'); END");
  const auto failed = practice_bank(kPractice, "p", "en", "Why us?", stored, db.repo());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, lib::ErrorKind::Database);
  // The one row left is the old question: neither half of the call took effect.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM practice_questions_local"), 1);
}

}  // namespace
}  // namespace parlune::practice
