#include "base/unicode_text.h"
#include "base/utf16_units.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(UnicodeText, TrimsEveryWhiteSpaceCharacterButNotOtherSeparators) {
  // U+00A0, U+3000, U+0085 and U+2009 are White_Space; U+200B (zero width) is not.
  EXPECT_EQ(trim_unicode_space("\xC2\xA0\t a b \xE3\x80\x80\xC2\x85\xE2\x80\x89"), "a b");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8B"
                               "x"),
            "\xE2\x80\x8B"
            "x");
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
  EXPECT_EQ(count_chars("\x80"
                        "a"),
            2u);
  EXPECT_EQ(count_chars("\xE6\x97"), 2u);
  EXPECT_EQ(count_chars("\xC0\xAF"), 2u);
  EXPECT_EQ(count_chars("\xED\xA0\x80"), 3u);
  // Lone bytes of the values of NEL and NO-BREAK SPACE are not white space.
  EXPECT_EQ(trim_unicode_space("\x85"
                               "a"
                               "\xA0"),
            "\x85"
            "a"
            "\xA0");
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
  EXPECT_EQ(to_lower_full("\xC3\x89"
                          "COLE"),
            "\xC3\xA9"
            "cole");
}

TEST(UnicodeText, Utf16UnitsCountSupplementaryCharactersTwice) {
  EXPECT_EQ(count_utf16_units("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(count_utf16_units(""), 0u);
  // Valid text read sixteen bytes at a time: every kind of character at every offset.
  for (std::size_t ascii = 0; ascii <= 33; ++ascii) {
    const std::string text = std::string(ascii, 'w') + "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF" +
                             std::string(ascii, 'w') + "\xEF\xBF\xBD\x7F";
    EXPECT_EQ(count_utf16_units_of_valid_utf8(text), count_utf16_units(text)) << ascii;
    std::string long_text;  // past the blocks a byte counter holds, four-byte characters in every lane
    for (int i = 0; i < 200; ++i) long_text += text;
    for (int i = 0; i < 1200; ++i) long_text += "\xF0\x9F\x98\x80";
    EXPECT_EQ(count_utf16_units_of_valid_utf8(long_text), count_utf16_units(long_text)) << ascii;
  }
}

// Long ASCII runs are counted and copied whole: characters on either side of
// each sixteen-byte step still count once, spaces still collapse.
TEST(UnicodeText, AsciiRunsMeetOtherCharactersAtAnyOffset) {
  for (std::size_t ascii = 0; ascii <= 33; ++ascii) {
    const std::string run(ascii, 'a');
    const std::string text = run + "\xF0\x9F\x98\x80" + run + "\x80" + run + "  \xE2\x80\x83" + run;
    EXPECT_EQ(count_chars(text), 4 * ascii + 5) << ascii;
    EXPECT_EQ(count_utf16_units(text), 4 * ascii + 6) << ascii;
    EXPECT_EQ(collapse_unicode_space(text),
              run + "\xF0\x9F\x98\x80" + run + "\x80" + run + (ascii > 0 ? " " + run : ""))
        << ascii;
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
      {"a \xE2\x80\x94 b", "a \xE2\x80\x94 b"},  // em dash: not white space
      {"a \xE2\x80\x83"
       "b",
       "a b"},  // em space after a space
      {"a\xC2\xA0\xC2\xA0"
       "b",
       "a b"},                                     // no-break spaces
      {"a \x80 \xE2\x80 b", "a \x80 \xE2\x80 b"},  // broken sequences stand for themselves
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

// Every white space character, and sequences one byte away from one, between
// words at every place of a sixteen-byte step, against collapsing one decoded
// character at a time.
TEST(UnicodeText, CollapsingMatchesACharacterByCharacterReadingAtAnyOffset) {
  const auto one_at_a_time = [](std::string_view text) {
    std::string out;
    bool space_before = true;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t at = pos;
      const bool space = is_unicode_space(next_char(text, pos));
      if (!space) out.append(text.substr(at, pos - at));
      if (space && !space_before) out += ' ';
      space_before = space;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  const std::string pieces[] = {"\t",           "\n",           "\v",
                                "\f",           "\r",           " ",
                                "\x08",         "\x0E",         "\xC2\x85",
                                "\xC2\xA0",     "\xC2\x84",     "\xC2\xA1",
                                "\xC2",         "\xE1\x9A\x80", "\xE1\x9A\x81",
                                "\xE1\x9B\x80", "\xE2\x80\x80", "\xE2\x80\x8A",
                                "\xE2\x80\x8B", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                "\xE2\x80\xAF", "\xE2\x80\xA7", "\xE2\x80\xAA",
                                "\xE2\x80\x94", "\xE2\x81\x9F", "\xE2\x81\x9E",
                                "\xE2\x80",     "\xE3\x80\x80", "\xE3\x80\x81",
                                "\xE3\x81\x80", "\x80",         "\xF0\x9F\x98\x80",
                                "\xC3\xA9",     "\"",           "\x7F"};
  for (std::size_t ascii = 0; ascii <= 33; ++ascii) {
    const std::string run(ascii, 'w');
    for (const auto& first : pieces) {
      for (const auto& second : pieces) {
        for (const std::string& text : {run + first + second + "x", run + "x" + first + second,
                                        run + first + "x" + second, first + run + second}) {
          ASSERT_EQ(collapse_unicode_space(text), one_at_a_time(text)) << testing::PrintToString(text);
        }
      }
    }
  }
}

}  // namespace
}  // namespace parlune::base
