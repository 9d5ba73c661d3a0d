#include "lib/unicode_text.h"

#include <gtest/gtest.h>

namespace parlune::lib {
namespace {

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
  // U+00A0 no-break space, U+2003 em space, U+3000 ideographic space, U+0085 next line.
  const std::string spaces = "\u00A0\u2003\t\n\u3000\u0085 ";
  EXPECT_EQ(trim_white_space(spaces + "Kirim  deck" + spaces), "Kirim  deck");
  EXPECT_EQ(collapse_white_space(spaces + "Kirim\n   Deck\u2003\u2003é" + spaces), "Kirim Deck é");
  EXPECT_TRUE(is_blank(spaces));
  EXPECT_TRUE(is_blank(""));
  EXPECT_FALSE(is_blank(spaces + "\u200B"));  // zero-width space is not White_Space
  EXPECT_EQ(collapse_white_space(""), "");
}

TEST(UnicodeText, LowerCaseIsTheFullMapping) {
  EXPECT_EQ(to_lower_full("KIRIM Deck"), "kirim deck");
  EXPECT_EQ(to_lower_full("İ"), "i\u0307");         // one letter becomes two
  EXPECT_EQ(to_lower_full("ÉCOLE ΟΔΟΣ"), "école οδος");  // final sigma
}

TEST(UnicodeText, CountsAndCutsByCharacter) {
  const std::string text = "aé😀";  // 1 + 2 + 4 bytes
  EXPECT_EQ(count_characters(text), 3u);
  EXPECT_EQ(count_utf16_units(text), 4u);
  EXPECT_EQ(take_characters(text, 2), "aé");
  EXPECT_EQ(take_characters(text, 9), text);
  EXPECT_EQ(take_characters(text, 0), "");
}

}  // namespace
}  // namespace parlune::lib
