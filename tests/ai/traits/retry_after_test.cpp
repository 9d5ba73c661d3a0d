/*
 * Checks parse_retry_after against a table of header values: a whole number, with at most one
 * leading plus sign, gives seconds, and anything else gives nullopt.
 */
#include "ai/traits/retry_after.h"

#include <gtest/gtest.h>

#include <string>

namespace parlune::ai {
namespace {

struct Case {
  std::optional<std::string> header;
  std::optional<std::uint64_t> seconds;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.header.value_or("(absent)"); }

class RetryAfter : public ::testing::TestWithParam<Case> {};

TEST_P(RetryAfter, ReadsOnlyAPlainWholeNumber) {
  const auto& header = GetParam().header;
  EXPECT_EQ(parse_retry_after(header ? std::optional<std::string_view>(*header) : std::nullopt), GetParam().seconds);
}

// The largest 64-bit value is accepted, and one more gives nullopt instead of wrapping or being
// capped. Spaces are not trimmed, so "7" followed by a tab is refused, and so is the date form of
// the header.
INSTANTIATE_TEST_SUITE_P(Cases, RetryAfter,
                         ::testing::Values(Case{"30", 30}, Case{"+7", 7}, Case{"0", 0},
                                           Case{"18446744073709551615", UINT64_MAX}, Case{"18446744073709551616", {}},
                                           Case{"Wed, 21 Oct 2015 07:28:00 GMT", {}}, Case{"", {}},
                                           Case{std::nullopt, {}}, Case{"+", {}}, Case{"++7", {}}, Case{"-1", {}},
                                           Case{"1.5", {}}, Case{"12\xc2\xa0", {}}, Case{"\x80", {}}, Case{"7\t", {}}));

}  // namespace
}  // namespace parlune::ai
