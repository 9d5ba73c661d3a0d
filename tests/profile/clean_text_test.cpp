#include "profile/import_cv/clean_text.h"

#include <gtest/gtest.h>

namespace parlune::profile {
namespace {

TEST(CleanResumeText, DropsPageFurnitureAndKeepsTheRest) {
  const std::string long_line(61, 'x');
  const std::string long_lines = long_line + "\n" + long_line + "\n" + long_line;
  const struct {
    std::string text;
    std::string cleaned;
  } cases[] = {
      {"Page 2 of 5\nAna\n- 7 -\n12\n3 / 10\n3 of 10\nPAGE 4\npage 3/10\nEngineer", "Ana\nEngineer"},
      // Not page numbers: words, other separators, 26 bytes or more.
      {"Page one\n3 to 10\n- 7 a -\npage 1 of 2 of 3 of 4 of 5 6",
       "Page one\n3 to 10\n- 7 a -\npage 1 of 2 of 3 of 4 of 5 6"},
      // A line on three pages is a running header; on two it stays. Case does not matter.
      {"Acme CV\nA\nACME cv\nB\nacme CV\nC", "A\nB\nC"},
      {"Acme CV\nA\nAcme CV\nB", "Acme CV\nA\nAcme CV\nB"},
      // Bullets and lines over 60 bytes are never taken for headers.
      {"- Go\n- Go\n- Go\n2. SQL\n2. SQL\n2. SQL", "- Go\n- Go\n- Go\n2. SQL\n2. SQL\n2. SQL"},
      {long_lines, long_lines},
      // Blank lines: none at the start, one for a run.
      {"\n\n  \nA\n\n \r\nB\n\n", "A\n\nB"},
      // A dropped line between blanks leaves one blank.
      {"A\n\n12\n\nB", "A\n\nB"},
      // Leading white space: a space per byte, at most four; inner runs of blanks become one space.
      {"A\n  two\n\t\t\t\t\t\tsix\tx  \t y \r", "A\n  two\n    six x y"},
      // Other spaces inside a line are kept.
      {"A\u00a0\u00a0B", "A\u00a0\u00a0B"},
      {"", ""},
      {"Page 1\n2\n- 3 -", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_resume_text(c.text), c.cleaned) << c.text;
}

TEST(IsListItem, KnowsBulletsAndNumbers) {
  const struct {
    const char* line;
    bool list;
  } cases[] = {
      {"* a", true},   {"  - a", true}, {"+a", true},     {"\u2022 a", true}, {"\u2014 a", true},
      {"12. a", true}, {"3) a", true},  {"\t7. x", true}, {"3.a", false},     {"a. b", false},
      {"3 a", false},  {"", false},     {"12.", false},   {"x - y", false},   {"\u2013 a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_list_item(c.line), c.list) << c.line;
}

}  // namespace
}  // namespace parlune::profile
