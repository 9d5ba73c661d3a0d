#include "base/joined_text.h"

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

constexpr std::string_view kHead = "SELECT a,b";
constexpr std::string_view kEmpty = "";
constexpr std::string_view kTail = " FROM t";

TEST(JoinedText, PartsFollowOneAnotherWithNothingAddedOrLost) {
  static_assert(joined_text<kHead, kTail> == "SELECT a,b FROM t");
  static_assert(joined_text<kEmpty, kHead, kEmpty> == kHead);
  static_assert(joined_text<kEmpty>.empty());
  // Ends in a NUL for C interfaces, outside the view.
  constexpr std::string_view joined = joined_text<kHead, kTail>;
  EXPECT_EQ(joined.data()[joined.size()], '\0');
}

}  // namespace
}  // namespace parlune::base
