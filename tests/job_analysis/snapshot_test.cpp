#include "job_analysis/snapshot.h"

#include <gtest/gtest.h>

#include "base/unicode_text.h"
#include "records/codec.h"

#include "job_analysis/fingerprint.h"

namespace parlune::job_analysis {
namespace {

AnalysisSource source() {
  return AnalysisSource{.plan_id = "plan",
                        .profile_id = "profile",
                        .profile_name = "  Ana   Maria ",
                        .position = "Backend\tEngineer",
                        .stage = "HR\n screen",
                        .resume_text = "Go and SQL.\n\nTen years.",
                        .notes = "Likes teams.",
                        .vacancy = "Needs Go.\r\n\r\nRemote."};
}

std::vector<std::string> texts(const std::vector<AnalysisParagraph>& paragraphs) {
  std::vector<std::string> out;
  for (const auto& p : paragraphs) out.push_back(p.id + "=" + p.text);
  return out;
}

TEST(AnalysisSnapshot, BuildsNumberedParagraphsWithCollapsedNames) {
  auto built = build_analysis_snapshot(source(), "en-US");
  ASSERT_TRUE(built) << built.error();
  const AnalysisSnapshot* snapshot = &built->snapshot;
  EXPECT_EQ(built->json, records::to_json_text(*snapshot));
  EXPECT_EQ(snapshot->ruleVersion, 1u);
  EXPECT_EQ(snapshot->planId, "plan");
  EXPECT_EQ(snapshot->profileName, "Ana Maria");
  EXPECT_EQ(snapshot->position, "Backend Engineer");
  EXPECT_EQ(snapshot->stage, "HR screen");
  EXPECT_EQ(texts(snapshot->profile), (std::vector<std::string>{"p0=Go and SQL.", "p1=Ten years.", "p2=Likes teams."}));
  EXPECT_EQ(texts(snapshot->vacancy), (std::vector<std::string>{"v0=Needs Go.", "v1=Remote."}));
}

TEST(AnalysisSnapshot, RefusesInTheOrderOfItsChecks) {
  struct Case {
    const char* name;
    std::string language;
    void (*change)(AnalysisSource&);
    std::string reason;
  };
  const Case cases[] = {
      {"lower-case language", "en-us", [](AnalysisSource&) {}, "language"},
      {"short language", "id", [](AnalysisSource& s) { s.vacancy = ""; }, "language"},
      {"blank vacancy before the profile", "id-ID",
       [](AnalysisSource& s) {
         s.vacancy = " \n \n";
         s.resume_text = s.notes = "";
       },
       "vacancy"},
      {"no résumé and no notes", "id-ID", [](AnalysisSource& s) { s.resume_text = s.notes = " "; }, "profile"},
      {"blank position", "id-ID", [](AnalysisSource& s) { s.position = "\xE3\x80\x80"; }, "position"},
      {"24001 characters", "en-US",
       [](AnalysisSource& s) {
         s.notes = "";
         s.resume_text = std::string(12000, 'a');
         s.vacancy = std::string(11999, 'v');  // with the two line feeds: 24001
       },
       "length"},
      {"201 paragraphs", "en-US",
       [](AnalysisSource& s) {
         s.resume_text = s.notes = "";
         s.notes = "n";
         s.vacancy.clear();
         for (int i = 0; i < 200; ++i) s.vacancy += "x\n\n";
       },
       "length"},
  };
  for (const Case& c : cases) {
    AnalysisSource s = source();
    c.change(s);
    auto built = build_analysis_snapshot(s, c.language);
    ASSERT_FALSE(built) << c.name;
    EXPECT_EQ(built.error(), c.reason) << c.name;
  }
}

TEST(AnalysisSnapshot, LimitsCountCharactersNotBytes) {
  // White space counts toward the 24,000 characters but collapses away in the
  // paragraphs, so the boundary itself can be built. Each U+3000 is 3 bytes.
  auto with_spaces = [](std::size_t spaces) {
    AnalysisSource s = source();
    s.resume_text = "r";
    s.notes = "";  // the profile text is "r\n\n": 3 characters
    s.vacancy = "v";
    for (std::size_t i = 0; i < spaces; ++i) s.vacancy += "\xE3\x80\x80";
    return build_analysis_snapshot(s, "en-US");
  };
  EXPECT_TRUE(with_spaces(24000 - 4));
  auto over = with_spaces(24000 - 3);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "length");

  AnalysisSource many = source();
  many.resume_text = "";
  many.notes = "n";
  many.vacancy.clear();
  for (int i = 0; i < 199; ++i) many.vacancy += "x\n\n";
  EXPECT_TRUE(build_analysis_snapshot(many, "en-US"));  // 200 paragraphs in all

  AnalysisSource long_json = source();
  long_json.notes = "";
  long_json.resume_text = std::string(8000, 'a');
  long_json.vacancy = std::string(8000, 'v');  // 16,002 characters, but the JSON exceeds 15,500 units
  auto too_long = build_analysis_snapshot(long_json, "en-US");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "length");

  // A character above U+FFFF is four bytes and two UTF-16 units: the JSON is
  // far over 15,500 bytes on both sides of the boundary.
  auto with_emoji = [](std::size_t count) {
    AnalysisSource s = source();
    s.vacancy.clear();
    for (std::size_t i = 0; i < count; ++i) s.vacancy += "\xF0\x9F\x98\x80";
    return build_analysis_snapshot(s, "en-US");
  };
  const auto one = with_emoji(1);
  ASSERT_TRUE(one);
  const std::size_t fitting = (kMaxSnapshotUtf16Units - (base::count_utf16_units(one->json) - 2)) / 2;
  EXPECT_TRUE(with_emoji(fitting));
  auto over_units = with_emoji(fitting + 1);
  ASSERT_FALSE(over_units);
  EXPECT_EQ(over_units.error(), "length");
}

TEST(AnalysisSnapshot, SplitsAtBlankLinesWithoutGaps) {
  struct Case {
    const char* text;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"a\r\n\r\nb", {"p0=a", "p1=b"}},
      {"a\n\r\nb", {"p0=a", "p1=b"}},       // a CR LF blank line after a bare line feed
      {"a\r\n\nb", {"p0=a", "p1=b"}},
      {"a\n\r\r\nb", {"p0=a b"}},           // two carriage returns: no blank line
      {"a\n\r", {"p0=a"}},
      {"a\n\n   \n\nb", {"p0=a", "p1=b"}},
      {"a\n\n\nb", {"p0=a", "p1=b"}},
      {"one\ntwo", {"p0=one two"}},
      {"x\n\n", {"p0=x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(split_paragraphs(c.text, 'p')), c.paragraphs) << c.text;
}

TEST(AnalysisSnapshot, TheFingerprintFollowsTheTextNotItsSpacing) {
  const auto first = analysis_fingerprint(build_analysis_snapshot(source(), "en-US")->json);
  AnalysisSource spaced = source();
  spaced.vacancy = "Needs   Go.\r\n\r\nRemote.  ";
  EXPECT_EQ(analysis_fingerprint(build_analysis_snapshot(spaced, "en-US")->json), first);
  EXPECT_NE(analysis_fingerprint(build_analysis_snapshot(source(), "id-ID")->json), first);
  EXPECT_EQ(first.size(), 64u);
}

}  // namespace
}  // namespace parlune::job_analysis
