#include "base/byte_count.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

// The lanes that count sixteen bytes at a time hold at most 255 each: a text
// of the byte alone, past 255 blocks and with a tail, counts every one.
TEST(ByteCount, CountsEveryOccurrenceAcrossBlocksAndTail) {
  struct Case {
    std::string text;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0},
      {"a\nb\n\n", 3},
      {std::string(15, '\n'), 15},
      {std::string(16 * 255, '\n'), 16 * 255},
      {std::string(16 * 256 * 2 + 7, '\n'), 16 * 256 * 2 + 7},
      {std::string(100, 'x') + "\n" + std::string(16 * 300, '\r') + "\n", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(count_byte(c.text, '\n'), c.count) << c.text.size();
  EXPECT_EQ(count_byte("\x80\xFF\x80", '\x80'), 2u);
}

}  // namespace
}  // namespace parlune::base
