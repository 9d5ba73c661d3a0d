/*
 * Checks the rules a configuration must meet before it is used: language names, transcription
 * terms, and then the whole configuration with the profile, references and plan it names. The
 * whole check runs through interviews::validate_config_and_plan against a seeded database, since
 * ids can only be judged by the rows they point to. Each refused case names the exact error, so
 * the tables also fix which check wins when several would fail.
 */
#include "assistant/config_validation.h"

#include <gtest/gtest.h>

#include "assistant/languages.h"
#include "interviews/plan_for_session.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/settings_seed.h"

namespace parlune::assistant {
namespace {

using interviews::InterviewStatus;

// Letter case and a trailing space both matter. The codes are not all ISO 639-1 ones: Javanese is
// "jw" here, where ISO has "jv".
TEST(LanguageTable, NamesMatchExactly) {
  EXPECT_EQ(language_table().size(), 81u);
  const struct {
    const char* name;
    std::optional<std::string_view> code;
  } cases[] = {
      {"English", "en"},         {"Mandarin", "zh"},         {"Filipino", "tl"},       {"Javanese", "jw"},
      {"Hebrew", "he"},          {"Malayalam", "ml"},        {"Haitian Creole", "ht"}, {"Chinese", std::nullopt},
      {"english", std::nullopt}, {"English ", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(language_code(c.name), c.code) << c.name;
}

TEST(TranscriptionTerms, Limits) {
  const auto many = [](std::size_t count, std::size_t bytes) {
    return std::vector<std::string>(count, std::string(bytes, 'a'));
  };
  // 8 terms of 64 bytes are exactly 512, and the extra "b" makes 513. With 9 terms, each within 64
  // bytes, only the total is over its limit.
  auto total_513 = many(8, 64);
  total_513.push_back("b");
  // Each case goes over one limit alone: 25 terms of 3 bytes are just 75 bytes in all. U+0085 and
  // U+009F are control characters that take two bytes in UTF-8, so looking for single bytes below
  // 0x20 would miss them, while the accented letter and the no-break space, also two bytes each,
  // must pass.
  const struct {
    const char* label;
    std::vector<std::string> terms;
    bool valid;
  } cases[] = {
      {"none", {}, true},
      {"24 terms", many(24, 3), true},
      {"25 terms", many(25, 3), false},
      {"64 bytes", many(1, 64), true},
      {"65 bytes", many(1, 65), false},
      {"512 bytes in all", many(8, 64), true},
      {"513 bytes in all", total_513, false},
      {"spaces only", {"   "}, false},
      {"empty", {""}, false},
      {"less-than", {"a<b"}, false},
      {"greater-than", {"a>b"}, false},
      {"tab", {"a\tb"}, false},
      {"line break", {"a\nb"}, false},
      {"DEL", {"a\x7f"}, false},
      {"U+0085", {"a\u0085b"}, false},
      {"U+009F", {"a\u009fb"}, false},
      {"e acute", {"\u00e9"}, true},
      {"no-break space inside", {"a\u00a0b"}, true},
      {"spaces around", {" Kubernetes "}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_transcription_terms(c.terms), c.valid) << c.label;
}

class ValidateConfig : public ::testing::Test {
 protected:
  ValidateConfig() {
    test::seed_profile(db, "p1");
    test::seed_profile(db, "p2");
    // k4 exists and belongs to p1, so the case with four references can fail only on their number,
    // not on a missing row.
    for (const auto* id : {"k1", "k2", "k3", "k4"}) test::seed_knowledge(db, id, "p1");
    // k9 and the plan "other" belong to p2; they exist but must be refused for p1.
    test::seed_knowledge(db, "k9", "p2");
    test::seed_plan(db, "draft", "p1");
    test::seed_plan(db, "scheduled", "p1", InterviewStatus::scheduled);
    test::seed_plan(db, "completed", "p1", InterviewStatus::completed);
    test::seed_plan(db, "cancelled", "p1", InterviewStatus::cancelled);
    test::seed_plan(db, "other", "p2");
  }
  test::TempDatabase db;
};

// The first failed check decides, the plan's last; nothing is ever written.
TEST_F(ValidateConfig, ChecksInOrderWithTheirErrors) {
  const lib::AppError invalid{lib::ErrorKind::Validation, "error.preferences_invalid", std::nullopt};
  const auto refused = [](const char* id, const char* details) {
    return lib::AppError{lib::ErrorKind::Validation, id, details};
  };
  // Both kinds of refusal are Validation errors and differ in the message id: error.internal for
  // references, error.validation for the plan.
  const auto references = [&](const char* details) { return refused("error.internal", details); };
  const auto plan = [&](const char* details) { return refused("error.validation", details); };
  // Some cases break two rules to fix the order. "Klingon" with an unknown profile gives the
  // language error, so the profile is looked up later. "k1" twice without a profile gives the
  // error about distinct references, so that check comes before the one for a chosen profile. A
  // plan without a profile counts as belonging to another profile.
  const struct {
    const char* patch;
    std::optional<lib::AppError> error;
  } cases[] = {
      {R"({})", std::nullopt},
      {R"({"sourceLanguage":"Haitian Creole","translationLanguage":"Mandarin","answerLanguage":"Javanese"})",
       std::nullopt},
      {R"({"sourceLanguage":"english"})", invalid},
      {R"({"translationLanguage":"Chinese"})", invalid},
      {R"({"answerLanguage":""})", invalid},
      {R"({"codingLanguage":"C++"})", std::nullopt},
      {R"({"codingLanguage":"C#"})", std::nullopt},
      {R"({"codingLanguage":"c++"})", invalid},
      {R"({"codingLanguage":"Kotlin"})", invalid},
      {R"({"codingLanguage":"Python "})", invalid},
      {R"({"transcriptionTerms":["a<b"]})", invalid},
      {R"({"generationLimit":500})", std::nullopt},
      {R"({"generationLimit":501})", invalid},
      {R"({"setupVersion":1})", std::nullopt},
      {R"({"setupVersion":2})", invalid},
      {R"({"sourceLanguage":"Klingon","profileId":"nobody"})", invalid},
      {R"({"profileId":"nobody"})", lib::AppError{lib::ErrorKind::NotFound, "error.profile_not_found", std::nullopt}},
      {R"({"profileId":"p1","knowledgeIds":["k1","k2","k3"]})", std::nullopt},
      {R"({"knowledgeIds":["k1"]})", references("Pilih profil sebelum memakai referensi.")},
      {R"({"profileId":"p1","knowledgeIds":["k1","k2","k3","k4"]})",
       references("Pilih maksimal tiga referensi yang berbeda.")},
      {R"({"knowledgeIds":["k1","k1"]})", references("Pilih maksimal tiga referensi yang berbeda.")},
      {R"({"profileId":"p1","knowledgeIds":["k1","k9"]})",
       references("Referensi tidak ditemukan pada profil ini. Pilih ulang referensi.")},
      {R"({"profileId":"p1","knowledgeIds":["gone"]})",
       references("Referensi tidak ditemukan pada profil ini. Pilih ulang referensi.")},
      {R"({"profileId":"p1","interviewPlanId":"draft"})", std::nullopt},
      {R"({"profileId":"p1","interviewPlanId":"scheduled"})", std::nullopt},
      {R"({"profileId":"p1","interviewPlanId":"missing"})",
       plan("Rencana tidak tersedia. Pilih kembali rencana interview.")},
      {R"({"profileId":"p1","interviewPlanId":"other"})",
       plan("Rencana ini milik profil lain. Pilih profil yang sesuai.")},
      {R"({"interviewPlanId":"draft"})", plan("Rencana ini milik profil lain. Pilih profil yang sesuai.")},
      {R"({"profileId":"p1","interviewPlanId":"completed"})",
       plan("Rencana sudah selesai atau dibatalkan. Ubah status atau buat rencana baru sebelum dipakai.")},
      {R"({"profileId":"p1","interviewPlanId":"cancelled"})",
       plan("Rencana sudah selesai atau dibatalkan. Ubah status atau buat rencana baru sebelum dipakai.")},
  };
  for (const auto& c : cases) {
    // Keys missing from the patch take their defaults, which pass by themselves as the empty patch
    // shows, so an error comes from the keys in the patch. Bad names such as "Klingon" must still
    // parse here, because refusing them is left to the validation.
    const auto config = records::from_json_text<AssistantConfig>(c.patch);
    ASSERT_TRUE(config) << c.patch;
    const auto result = interviews::validate_config_and_plan(*config, db.repo());
    if (c.error) {
      EXPECT_EQ(result, unexpected(*c.error)) << c.patch;
    } else {
      // The error text is taken only when there is an error, since error() must not be called on a
      // result that succeeded.
      EXPECT_TRUE(result) << c.patch << ": " << (result ? "" : lib::app_error_text(result.error()));
    }
  }
}

}  // namespace
}  // namespace parlune::assistant
