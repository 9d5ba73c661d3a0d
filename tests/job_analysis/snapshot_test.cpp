/*
 * Checks how an analysis source and a language become a snapshot: names with their white space
 * collapsed, profile and vacancy split into numbered paragraphs, and the compact JSON of the
 * whole. The fingerprint is taken of that JSON, so its bytes are pinned, first by readable cases
 * and then by digests over a long generated text. Other tests pin the order in which bad input is
 * refused and the limits on characters, paragraphs and UTF-16 units. The cases start from
 * source(), which is valid, and change the fields they are about.
 */
#include "job_analysis/snapshot.h"

#include <cstdint>
#include <iterator>

#include <gtest/gtest.h>

#include "base/unicode_text.h"
#include "records/codec.h"

#include "job_analysis/fingerprint.h"

namespace parlune::job_analysis {
namespace {

// A valid input with uneven spacing on purpose: runs of spaces, a tab and a line feed in the short
// fields, and blank lines of both line-ending kinds in the long ones.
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

// Joins each id with its text, so one comparison covers numbering, order and content.
std::vector<std::string> texts(const std::vector<AnalysisParagraph>& paragraphs) {
  std::vector<std::string> out;
  for (const auto& p : paragraphs) out.push_back(p.id + "=" + p.text);
  return out;
}

TEST(AnalysisSnapshot, BuildsNumberedParagraphsWithCollapsedNames) {
  auto built = build_analysis_snapshot(source(), "en-US");
  ASSERT_TRUE(built) << built.error();
  const AnalysisSnapshot* snapshot = &built->snapshot;
  // The builder's JSON must equal what the record codec writes for the same snapshot; otherwise a
  // fingerprint could not be taken again from the record.
  EXPECT_EQ(built->json, records::to_json_text(*snapshot));
  EXPECT_EQ(snapshot->ruleVersion, 1u);
  EXPECT_EQ(snapshot->planId, "plan");
  EXPECT_EQ(snapshot->profileName, "Ana Maria");
  EXPECT_EQ(snapshot->position, "Backend Engineer");
  EXPECT_EQ(snapshot->stage, "HR screen");
  // The notes carry on the résumé's numbering: its two paragraphs take p0 and p1, so the notes
  // become p2. The vacancy counts on its own from v0.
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
  // Two rows break two rules at once to show which check comes first: "id" with an empty vacancy
  // answers "language", and a blank vacancy with a blank profile answers "vacancy".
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
         // One paragraph of notes and 200 of vacancy make 201, as the limit covers both sides
         // together. The text is only about 600 characters long, so the character limit plays no
         // part.
         s.notes = "n";
         s.vacancy.clear();
         for (int i = 0; i < 200; ++i) s.vacancy += "x\n\n";
       },
       "length"},
  };
  for (const Case& c : cases) {
    // Each row changes a fresh source, so no row sees the changes of another.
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
  // The two letters and two line feeds use 4 of the 24,000 characters, so 23,996 spaces still fit
  // and 23,997 do not. Counted in bytes, the first call would already be far over.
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
  // Taking the emoji's own two units off the one-emoji JSON leaves the size of everything else.
  // What then remains of the limit, halved, is the number of emoji that fit. If the remainder is
  // odd, one unit stays unused and one more emoji still goes over.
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
  // A paragraph ends at a line feed followed by another, with at most one carriage return between
  // them. Pieces of nothing but white space get no number: in the row with three spaces between
  // blank lines, b is still p1.
  const Case cases[] = {
      {"a\r\n\r\nb", {"p0=a", "p1=b"}},
      {"a\n\r\nb", {"p0=a", "p1=b"}},  // a CR LF blank line after a bare line feed
      {"a\r\n\nb", {"p0=a", "p1=b"}},
      {"a\n\r\r\nb", {"p0=a b"}},  // two carriage returns: no blank line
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
  // Spacing collapses before the JSON is written, so the digest stays the same. The language is a
  // field of that JSON, so the next line must see a different one.
  EXPECT_EQ(analysis_fingerprint(build_analysis_snapshot(spaced, "en-US")->json), first);
  EXPECT_NE(analysis_fingerprint(build_analysis_snapshot(source(), "id-ID")->json), first);
  EXPECT_EQ(first.size(), 64u);
}

// The compact JSON of a snapshot is what every stored fingerprint was taken
// of: these texts were written by the builder as it was when analyses were
// first stored, and must come out byte for byte the same.
TEST(AnalysisSnapshot, WritesTheSameJsonTextAsEver) {
  struct Case {
    const char* name;
    void (*change)(AnalysisSource&);
    std::string paragraphs;  // the JSON from "profile" on
  };
  const Case cases[] = {
      {"CR LF paragraphs, blank ones and empty notes",
       [](AnalysisSource& s) {
         // The single CR LF inside the first paragraph becomes one space. The run of blank lines
         // after it, one of them holding spaces and a tab, makes no paragraph, so "Third" is p1.
         s.resume_text = "First line\r\nsecond\r\n\r\n\r\n \t \r\n\r\nThird\r\n";
         s.notes = "";
         s.vacancy = "\n\nOne\n\n\n\n\n\nTwo\r\n\r\n";
       },
       R"("profile":[{"id":"p0","text":"First line second"},{"id":"p1","text":"Third"}],)"
       R"("vacancy":[{"id":"v0","text":"One"},{"id":"v1","text":"Two"}]})"},
      {"Unicode spaces",
       [](AnalysisSource& s) {
         s.profile_name = "\u00A0Ana\u3000\u3000Maria\u2028";
         // Each separator here becomes one plain space. That includes U+2029, the paragraph
         // separator, which does not start a new paragraph.
         s.resume_text = "a\u0085b\u200Ac\u202Fd\u1680e\u205Ff\u2029g";
         // U+200B is not white space in Unicode, so it stays even at the very start, while the
         // U+2000 at the end is trimmed.
         s.notes = "\u200Bzero width stays\u2000";
         s.vacancy = "\u3000\u3000\n\n\u00A0x \u00A0 y\u00A0";
       },
       R"("profile":[{"id":"p0","text":"a b c d e f g"},{"id":"p1","text":")"
       "\u200B"
       R"(zero width stays"}],)"
       R"("vacancy":[{"id":"v0","text":"x y"}]})"},
      {"characters that need escapes",
       [](AnalysisSource& s) {
         const char raw[] = "nul\0byte \x01\x1F\x7F\b and \"quotes\" \\ / end";
         // The array has a NUL byte inside, so the length comes from sizeof less the terminator;
         // built from the pointer alone, the string would stop after "nul".
         s.resume_text = std::string(raw, sizeof raw - 1);
         // Form feed, vertical tab and a lone carriage return count as white space, so they
         // collapse and never reach the escaping.
         s.notes = "\f\v form\rfeed";
         s.vacancy = "C\\C++ \"lead\"\n\ntab\tand \"\\\"";
       },
       R"("profile":[{"id":"p0","text":"nul\u0000byte \u0001\u001f)"
       "\x7F"
       R"(\b and \"quotes\" \\ / end"},{"id":"p1","text":"form feed"}],)"
       R"("vacancy":[{"id":"v0","text":"C\\C++ \"lead\""},{"id":"v1","text":"tab and \"\\\""}]})"},
      {"non-ASCII text and malformed bytes",
       [](AnalysisSource& s) {
         s.resume_text = "Caf\u00E9 \u65E5\u672C\n\nd\u00E9ploy\u00E9 \u2014 \U0001F600 ok";
         s.notes = "bad \xFF byte, cut \xC3";
         // In the JSON each byte of a broken sequence gets its own replacement character: two for
         // the cut E2 80, three for the encoded surrogate ED A0 80.
         s.vacancy = "lone \x80 and \xE2\x80 then \xED\xA0\x80 surrogate";
       },
       R"("profile":[{"id":"p0","text":"Café 日本"},{"id":"p1","text":"déployé — 😀 ok"},)"
       R"({"id":"p2","text":"bad � byte, cut �"}],)"
       R"("vacancy":[{"id":"v0","text":"lone � and �� then ��� surrogate"}]})"},
  };
  // One head serves every row, because the only row that touches these fields changes nothing but
  // the spacing of the profile name.
  const std::string head = R"({"ruleVersion":1,"planId":"plan","profileId":"profile","profileName":"Ana Maria",)"
                           R"("position":"Backend Engineer","stage":"HR screen","language":"en-US",)";
  for (const Case& c : cases) {
    AnalysisSource s = source();
    c.change(s);
    auto built = build_analysis_snapshot(s, "en-US");
    ASSERT_TRUE(built) << c.name;
    EXPECT_EQ(built->json, head + c.paragraphs) << c.name;
    EXPECT_EQ(built->json, records::to_json_text(built->snapshot)) << c.name;
  }
}

// Many paragraphs of every length around the sixteen-byte blocks the text is
// read in, white space and escapes falling across their edges: the JSON and
// the record's own texts (malformed bytes kept as given) are pinned by digest.
TEST(AnalysisSnapshot, WritesTheSameJsonTextForManyParagraphs) {
  const std::string_view pieces[] = {"a",      "word",   " ",        "  ",         "\t",     "\r\n", "\n",
                                     "\u00A0", "\u3000", "\u2028",   "\u00E9",     "\u65E5", "\"",   "\\",
                                     "\x01",   "\xFF",   "\xE2\x80", "\U0001F600", "\n\n"};
  // The fixed seed and the unsigned 32-bit arithmetic, which wraps the same way everywhere, give
  // the same text on each run; the digests below depend on that.
  std::uint32_t seed = 7;
  auto text = [&](std::size_t paragraphs) {
    std::string out;
    for (std::size_t p = 0; p < paragraphs; ++p) {
      // Paragraph p gets p % 40 pieces, so lengths run from 0 to 39 and numbers 0 and 40 are
      // empty. Every fifth join uses CR LF.
      if (p > 0) out += p % 5 == 0 ? "\r\n\r\n" : "\n\n";
      for (std::size_t length = p % 40; length > 0; --length) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits pick the piece, since the low bits of such a generator repeat after short
        // periods.
        out += pieces[(seed >> 16) % std::size(pieces)];
      }
    }
    return out;
  };
  AnalysisSource s = source();
  // The three calls draw on one running seed, so their order and their counts decide the texts and
  // with them the digests.
  s.resume_text = text(45);
  s.notes = text(15);
  s.vacancy = text(40);
  auto built = build_analysis_snapshot(s, "id-ID");
  ASSERT_TRUE(built) << built.error();
  std::string record_texts;
  for (const auto* part : {&built->snapshot.profile, &built->snapshot.vacancy}) {
    // The closing NUL marks where a text ends; no piece contains one, so a text cannot merge
    // unnoticed with the next id.
    for (const auto& p : *part) record_texts += p.id + '=' + p.text + '\0';
  }
  // There are more paragraphs than the 45 + 15 asked for, because the random pieces bring blank
  // lines of their own. The vacancy likewise grows from 40 to 72.
  EXPECT_EQ(built->snapshot.profile.size(), 99u);
  EXPECT_EQ(built->snapshot.vacancy.size(), 72u);
  EXPECT_EQ(built->json.size(), 7105u);
  EXPECT_EQ(analysis_fingerprint(built->json), "768dc25c2571f796a16a51b26b1ca3f9dcd46ca0a0b353233340fa75be974631");
  EXPECT_EQ(analysis_fingerprint(record_texts), "7c53bd859a98e71b90a3fc1c3da08495a0f562b8d4d39f3128943a68085a88b6");
}

}  // namespace
}  // namespace parlune::job_analysis
