#include "base/unicode_text.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(UnicodeText, TrimsEveryWhiteSpaceCharacterButNotOtherSeparators) {
  // U+00A0, U+3000, U+0085 and U+2009 are White_Space; U+200B (zero width) is not.
  EXPECT_EQ(trim_unicode_space("\xC2\xA0\t a b \xE3\x80\x80\xC2\x85\xE2\x80\x89"), "a b");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");
  EXPECT_EQ(trim_unicode_space(" \n\r "), "");
  EXPECT_EQ(trim_unicode_space_end("  x? \n"), "  x?");
}

TEST(UnicodeText, CountsAndCutsByCharactersNotBytes) {
  const std::string letters = "\xC3\xA9\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // é é 日 😀
  EXPECT_EQ(count_chars(letters), 4u);
  EXPECT_EQ(first_chars(letters, 3), "\xC3\xA9\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(first_chars(letters, 10), letters);
  EXPECT_EQ(first_chars(letters, 0), "");
}

TEST(UnicodeText, MalformedBytesCountAsOneCharacterEach) {
  // A lone continuation byte, a truncated sequence, an overlong form and a surrogate.
  EXPECT_EQ(count_chars("\x80" "a"), 2u);
  EXPECT_EQ(count_chars("\xE6\x97"), 2u);
  EXPECT_EQ(count_chars("\xC0\xAF"), 2u);
  EXPECT_EQ(count_chars("\xED\xA0\x80"), 3u);
  // Lone bytes of the values of NEL and NO-BREAK SPACE are not white space.
  EXPECT_EQ(trim_unicode_space("\x85" "a" "\xA0"), "\x85" "a" "\xA0");
  EXPECT_EQ(trim_unicode_space_end("a\xC3\xA9\x80 "), "a\xC3\xA9\x80");
}

TEST(UnicodeText, WordsAreRunsBetweenUnicodeSpaces) {
  EXPECT_EQ(count_words(""), 0u);
  EXPECT_EQ(count_words("  one\xE3\x80\x80two\nthree  "), 3u);
  EXPECT_EQ(count_words("a b c d e", 3), 3u);
  EXPECT_TRUE(starts_with_unicode_space("\xC2\xA0x"));
  EXPECT_FALSE(starts_with_unicode_space("x "));
  EXPECT_FALSE(starts_with_unicode_space(""));
}

TEST(UnicodeText, CollapsesRunsOfWhiteSpace) {
  EXPECT_EQ(collapse_unicode_space("\xC2\xA0 Kirim\n   Deck\xE2\x80\x83\xE2\x80\x83\xC3\xA9\t"), "Kirim Deck \xC3\xA9");
  EXPECT_EQ(collapse_unicode_space(" \n "), "");
  EXPECT_TRUE(is_blank("\xE3\x80\x80\n"));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));
}

TEST(UnicodeText, LowerCaseIsTheFullMapping) {
  EXPECT_EQ(to_lower_full("KIRIM Deck"), "kirim deck");
  EXPECT_EQ(to_lower_full("\xC4\xB0"), "i\xCC\x87");  // capital I with dot above becomes two characters
  EXPECT_EQ(to_lower_full("\xC3\x89" "COLE"), "\xC3\xA9" "cole");
}

TEST(UnicodeText, Utf16UnitsCountSupplementaryCharactersTwice) {
  EXPECT_EQ(count_utf16_units("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(count_utf16_units(""), 0u);
}

// Long ASCII runs are counted and copied whole: characters on either side of
// each sixteen-byte step still count once, spaces still collapse.
TEST(UnicodeText, AsciiRunsMeetOtherCharactersAtAnyOffset) {
  for (std::size_t ascii = 0; ascii <= 33; ++ascii) {
    const std::string run(ascii, 'a');
    const std::string text = run + "\xF0\x9F\x98\x80" + run + "\x80" + run + "  \xE2\x80\x83" + run;
    EXPECT_EQ(count_chars(text), 4 * ascii + 5) << ascii;
    EXPECT_EQ(count_utf16_units(text), 4 * ascii + 6) << ascii;
    EXPECT_EQ(collapse_unicode_space(text), run + "\xF0\x9F\x98\x80" + run + "\x80" + run + (ascii > 0 ? " " + run : "")) << ascii;
  }
}

// Single spaces and accented letters are copied within a run; a space that
// meets more white space, a character that may be white space or the end of
// the text is not, at any place of a sixteen-byte step.
TEST(UnicodeText, CollapsingKeepsSingleSpacesOnlyBetweenWords) {
  struct Case {
    std::string text;
    std::string collapsed;
  };
  const Case cases[] = {
      {"a b", "a b"},
      {"a  b", "a b"},
      {"a \t b", "a b"},
      {"a \xC3\xA9 b", "a \xC3\xA9 b"},
      {"a \xE2\x80\x94 b", "a \xE2\x80\x94 b"},      // em dash: not white space
      {"a \xE2\x80\x83" "b", "a b"},                     // em space after a space
      {"a\xC2\xA0\xC2\xA0" "b", "a b"},                   // no-break spaces
      {"a \x80 \xE2\x80 b", "a \x80 \xE2\x80 b"},     // broken sequences stand for themselves
      {"a\x01 b", "a\x01 b"},
      {"a ", "a"},
      {" a", "a"},
      {"\xE3\x80\x80 a \xE3\x80\x80", "a"},
  };
  for (const auto& c : cases) {
    for (std::size_t ascii = 0; ascii <= 33; ++ascii) {
      const std::string run(ascii, 'w');
      const std::string collapsed = ascii > 0 && !c.collapsed.empty() ? run + " " + c.collapsed : run + c.collapsed;
      EXPECT_EQ(collapse_unicode_space(run + " " + c.text), collapsed) << c.text << " after " << ascii;
      const std::string before = ascii > 0 && !c.collapsed.empty() ? c.collapsed + " " + run : c.collapsed + run;
      EXPECT_EQ(collapse_unicode_space(c.text + " " + run), before) << c.text << " before " << ascii;
    }
  }
}

}  // namespace
}  // namespace parlune::base
