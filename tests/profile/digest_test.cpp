/*
 * Tests how a resume is shortened to the digest token limit. parse_resume splits the text into
 * sections and entries, removal_order ranks the entries, and trim_digest drops them in that order
 * until the rest fits, cutting lines when that is not enough. digest_resume returns a text that
 * already fits trimmed but otherwise whole. The last test compares trim_digest with
 * reference_trim, a plain version that rebuilds the text after each removal.
 */
#include "profile/digest.h"

#include <gtest/gtest.h>

#include <random>

#include "base/unicode_text.h"
#include "profile/token_estimate.h"

namespace parlune::profile {
namespace {

// kTrimMarker brings its own line break when appended, so the trimmed form is what shows up as a
// line.
const std::string kMarkerLine(base::trim_unicode_space(kTrimMarker));

std::string lines_of(std::string_view word, std::size_t words_per_line, std::size_t lines) {
  std::string text;
  for (std::size_t l = 0; l < lines; ++l) {
    for (std::size_t w = 0; w < words_per_line; ++w) text.append(word).append(w + 1 < words_per_line ? " " : "\n");
  }
  return text;
}

TEST(Digest, AResumeThatFitsIsKeptWholeAndTrimmed) {
  EXPECT_EQ(digest_resume(" \n\t "), "");
  const std::string fits(6000, 'a');  // 1,500 tokens
  EXPECT_EQ(digest_resume("\n  " + fits + "  \n"), fits);
  // One token more, no headings and no entry line: one entry, whose removal leaves the marker.
  EXPECT_EQ(digest_resume(fits + "a"), kMarkerLine);
}

TEST(Digest, HeadingsAndYearsAreRecognisedByTheirRules) {
  const struct {
    const char* line;
    bool heading;
  } headings[] = {
      {"", false},          {"# Summary", true},     {"## Skills", true},
      {"#Skills", false},   {"**Projects**", true},  {"***", true},
      {"Education:", true}, {"- Education:", false}, {"ACME CORP 2019", true},
      {"AB 12", false},     {"Acme Corp", false},    {"  SKILLS  ", true},
      {"ÉCOLE", true},      {"* SKILLS", true},
  };
  for (const auto& h : headings) EXPECT_EQ(is_section_heading(h.line), h.heading) << h.line;
  // The colon counts: 39 letters and the colon make 40 bytes, the longest label accepted here.
  const std::string long_label = std::string(39, 'x') + ":";
  EXPECT_TRUE(is_section_heading(long_label));
  EXPECT_FALSE(is_section_heading(std::string(40, 'x') + ":"));

  // A year lies between 1970 and 2099 and is not part of a longer number, so 12019 gives none,
  // while letters around it, as in x2020y, do not matter.
  const struct {
    const char* text;
    std::optional<unsigned> year;
  } years[] = {
      {"2015 - 2021", 2015},   {"since 1969, then 1970", 1970},
      {"12019", std::nullopt}, {"2100 and 2099", 2099},
      {"x2020y", 2020},        {"", std::nullopt},
  };
  for (const auto& y : years) EXPECT_EQ(earliest_year(y.text), y.year) << y.text;
}

TEST(Digest, OldestExperienceGoesFirstWithTheMarkerAfterTheSection) {
  // Ten four-letter words with their separators are 50 bytes, so 60 lines are 3000 bytes, about
  // half the limit. One entry fits; two with their headers do not.
  const std::string filler = lines_of("work", 10, 60);  // about 800 tokens per entry
  const std::string resume =
      "Ana\n\nWORK EXPERIENCE\nAcme | 2021 - 2023\n" + filler + "Beta – 2015\n" + filler + "\nEDUCATION\nUniversity\n";
  const std::string digest = digest_resume(resume);
  EXPECT_NE(digest.find("Acme | 2021"), std::string::npos);
  EXPECT_EQ(digest.find("Beta"), std::string::npos);
  EXPECT_NE(digest.find(kMarkerLine + "\n\nEDUCATION"), std::string::npos) << digest.substr(digest.size() - 200);
  EXPECT_LE(estimate_tokens(digest), kDigestTokenLimit);
}

TEST(Digest, EntryLinesNeedAYearAndNoBullet) {
  const auto sections = parse_resume(
      "EXPERIENCE\nAcme - 2019\n- 2015 - 2016 bullet\nhyphen - no year\nNo year\n* Beta | 2018\n12019 - x\nGamma | "
      "2020");
  ASSERT_EQ(sections.size(), 1u);
  // Only Acme and Gamma open entries. The five lines between them belong to Acme, and the 2015 in
  // its bullet becomes its year although the header says 2019.
  ASSERT_EQ(sections[0].entries.size(), 2u);
  EXPECT_EQ(sections[0].entries[0].header, "Acme - 2019");
  EXPECT_EQ(sections[0].entries[0].lines.size(), 5u);
  EXPECT_EQ(sections[0].entries[0].year, 2015u);  // the earliest year of the header and lines
  EXPECT_EQ(sections[0].entries[1].header, "Gamma | 2020");

  // Undated experience goes after the dated, from the bottom; other sections last, from the bottom.
  const auto order = removal_order(parse_resume(
      "Intro\nEXPERIENCE\n### Old role\nX - 2010\n### Undated A\n### Undated B\nY - 2005\nSKILLS\n### S1\n### S2"));
  EXPECT_EQ(order, (std::vector<std::size_t>{5, 2, 4, 3, 1, 7, 6, 0}));
}

TEST(Digest, OnlyOtherSectionsRemovedGiveOneMarkerAtTheEnd) {
  const std::string resume = "Intro line\n" + lines_of("skill", 10, 80) + "PROJECTS\n### One\n" +
                             lines_of("proj", 10, 200) + "### Two\nshort\n";
  const std::string digest = digest_resume(resume);
  EXPECT_TRUE(digest.ends_with(kMarkerLine)) << digest.substr(digest.size() - 100);
  // find gives the first match, so this also proves that there is no second marker.
  EXPECT_EQ(digest.find(kMarkerLine), digest.size() - kMarkerLine.size());
  EXPECT_TRUE(digest.starts_with("Intro line"));
  EXPECT_EQ(digest.find("### "), std::string::npos);  // the lower entries went first
}

TEST(Digest, LineTrimmingKeepsAtLeastTheFirstLine) {
  // Only headings: nothing to remove, so lines are cut.
  std::string headings;
  for (int i = 0; i < 800; ++i) headings += "## Heading number " + std::to_string(i) + "\n";
  const std::string digest = digest_resume(headings);
  EXPECT_TRUE(digest.starts_with("## Heading number 0\n\n## Heading number 1"));
  EXPECT_TRUE(digest.ends_with(kMarkerLine));
  // The marker is added after the lines were cut to the limit, so the result may exceed it by the
  // marker's own size.
  EXPECT_LE(estimate_tokens(digest), kDigestTokenLimit + 20);
  // This line alone is about 2000 tokens against a limit of 10, and it is kept all the same.
  const std::string first = "# " + std::string(8000, 'h');
  EXPECT_EQ(trim_digest(first + "\n# b", 10), first + "\n" + kMarkerLine);
}

// The rule as written: rebuild and measure the text after every removal.
std::string reference_trim(std::string_view text, std::uint64_t limit) {
  const auto sections = parse_resume(text);
  const auto order = removal_order(sections);
  std::vector<bool> removed(order.size(), false);
  // Removes before it measures, so one entry goes even if the text already fitted. trim_digest has
  // to agree, which leaves the check for a fitting text to its caller.
  for (auto index : order) {
    removed[index] = true;
    std::string built = build_digest_text(sections, removed);
    if (estimate_tokens(built) <= limit) return built;
  }
  std::string bare = build_digest_text(sections, removed);
  std::vector<std::string> lines;
  // An empty text still gives one line, so lines[0] exists below.
  for (std::size_t begin = 0;;) {
    const auto end = bare.find('\n', begin);
    lines.push_back(bare.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  // Taken without measuring, however long it is. After it, the first line that does not fit ends
  // the loop, even if a later one would fit.
  std::string kept = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string longer = kept + "\n" + lines[i];
    if (estimate_tokens(longer) > limit) break;
    kept = std::move(longer);
  }
  // The rebuilt text may already hold a marker that survived the cut; a second one must not be
  // added.
  if (kept.find(kTrimMarkerStart) == std::string::npos) kept += kTrimMarker;
  return std::string(base::trim_unicode_space(kept));
}

TEST(Digest, FastTrimMatchesTheRuleAsWritten) {
  // The fixed seed repeats the same sequence on each run, so a reported round and limit can be
  // reproduced.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {
      "WORK EXPERIENCE",
      "EDUCATION",
      "## Skills",
      "Summary:",
      "Acme | 2019 - 2021",
      "Beta – 2012",
      "### Lead role",
      "**Project**",
      "- 2015 - 2016 bullet",
      "plain words here",
      "",
      "   ",
      "kata kata panjang sekali",
      "PENGALAMAN KERJA",
      "\t",
      "x",
      "Gamma - 1999",
      "ÜBER UNS",
      std::string(300, 'l'),
      "word word word word word word word word word word word word",
  };
  for (int round = 0; round < 300; ++round) {
    std::string resume;
    const int lines = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < lines; ++i) resume += pieces[random() % pieces.size()] + "\n";
    const std::string_view trimmed = base::trim_unicode_space(resume);
    if (trimmed.empty()) continue;
    // Five tokens are about 20 characters, so small limits can reach the line cutting, while
    // larger ones can stop after a few removals.
    for (std::uint64_t limit : {5u, 40u, 200u, 700u}) {
      ASSERT_EQ(trim_digest(trimmed, limit), reference_trim(trimmed, limit)) << "round " << round << " limit " << limit;
    }
  }
}

}  // namespace
}  // namespace parlune::profile
