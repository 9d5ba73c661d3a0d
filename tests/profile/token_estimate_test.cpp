/*
 * Checks the token estimate, which is the larger of a quarter of the characters and four thirds of
 * the words, both rounded up.
 */
#include "profile/token_estimate.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::profile {
namespace {

std::string repeat(const std::string& chunk, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += chunk;
  return out;
}

TEST(EstimateTokens, TakesTheLargerOfCharacterAndWordEstimates) {
  struct Case {
    std::string text;
    std::uint64_t tokens;
  };
  // Without its last space this is 1499 characters, or 375 tokens, while 300 words give 400, so
  // the words decide.
  std::string words300 = repeat("abcd ", 300);
  words300.pop_back();
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {"\xC2\xA0\n", 0},
      {"a", 2},
      {"abc", 2},
      {"hello world", 3},
      {"a b c d", 6},
      {repeat("x", 4000), 1000},
      {words300, 400},
      {repeat("\xC3\xA9", 12), 3},  // twelve letters of two bytes each: characters, not bytes
      {"  abcdefghi  ", 3},         // trimmed before counting
  };
  for (const auto& c : cases) EXPECT_EQ(estimate_tokens(c.text), c.tokens) << c.text.substr(0, 20);
}

}  // namespace
}  // namespace parlune::profile
