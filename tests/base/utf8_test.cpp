/*
 * Checks which byte sequences pass as UTF-8 and how a byte offset is moved back to the start of a
 * character.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace parlune::base {
namespace {

struct Case {
  std::string bytes;
  bool valid;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case as escaped text.
void PrintTo(const Case& c, std::ostream* out) { *out << ::testing::PrintToString(c.bytes); }

class Utf8Validity : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Validity, RefusesEveryIllFormedSequence) { EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid); }

// The limits come in pairs: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 is one
// past it. The others include overlong forms, a surrogate and cut sequences.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Validity,
                         ::testing::Values(Case{"", true}, Case{"plain ascii text, longer than eight", true},
                                           Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
                                           Case{"\xf4\x8f\xbf\xbf", true}, Case{"abcdefgh\x80", false},
                                           Case{"\xc0\xaf", false}, Case{"\xe0\x80\xaf", false},
                                           Case{"\xed\xa0\x80", false}, Case{"\xf4\x90\x80\x80", false},
                                           Case{"\xf5\x80\x80\x80", false}, Case{"\xe2\x82", false},
                                           Case{"\xe2\x28\xa1", false}, Case{"\xff", false}));

TEST(Utf8, FloorCharBoundaryNeverSplitsACharacter) {
  const std::string text = "ab\xe2\x82\xac";  // a, b, then a three-byte euro sign
  EXPECT_EQ(floor_char_boundary(text, 2), 2U);
  // Offsets 3 and 4 fall inside the euro sign, which starts at 2; an offset past the end gives the
  // size, 5.
  EXPECT_EQ(floor_char_boundary(text, 3), 2U);
  EXPECT_EQ(floor_char_boundary(text, 4), 2U);
  EXPECT_EQ(floor_char_boundary(text, 5), 5U);
  EXPECT_EQ(floor_char_boundary(text, 99), 5U);
}

}  // namespace
}  // namespace parlune::base
