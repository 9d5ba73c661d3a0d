/*
 * Checks a strict JSON reader that yields nlohmann values but also refuses repeated keys and
 * nesting beyond 128 levels. Faults come back as a message ending in a line and column, and the
 * messages are pinned word for word. The last test covers locate, which follows a path of keys and
 * indexes through the raw text to an offset; position_suffix turns that offset into the same kind
 * of line and column ending.
 */
#include "json/strict.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::json {
namespace {

// Folds the outcome into one string, "ok" or the fault's message, so accepted and refused texts
// can share a table.
std::string error_of(std::string_view text) {
  auto parsed = parse_strict(text);
  return parsed ? "ok" : parsed.error().message;
}

TEST(StrictReader, KeepsIntegersApartFromFloats) {
  // The way a number is written decides its type, not its value: 1.0 and 1e2 are whole yet become
  // floats. The "big" number is 2^64, one more than an unsigned 64-bit integer can hold, so it
  // becomes a float too.
  const auto value = parse_strict(R"({"u":1,"i":-1,"f":1.0,"e":1e2,"big":18446744073709551616,"z":-0})");
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ((*value)["u"].type(), nlohmann::json::value_t::number_unsigned);
  EXPECT_EQ((*value)["i"].type(), nlohmann::json::value_t::number_integer);
  EXPECT_EQ((*value)["f"].type(), nlohmann::json::value_t::number_float);
  EXPECT_EQ((*value)["e"].type(), nlohmann::json::value_t::number_float);
  EXPECT_EQ((*value)["big"].type(), nlohmann::json::value_t::number_float);
  // The minus sign alone makes this a signed integer, although its value is zero.
  EXPECT_EQ((*value)["z"].type(), nlohmann::json::value_t::number_integer);
}

TEST(StrictReader, ReadsNestedValues) {
  const auto value = parse_strict(" \r\n\t{\"a\":[1,{\"b\":null,\"c\":[true,\"x\"]}],\"d\":{}}\n ");
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ(*value, nlohmann::json::parse(R"({"a":[1,{"b":null,"c":[true,"x"]}],"d":{}})"));
}

TEST(StrictReader, RefusesRepeatedKeys) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The column is that of the repeated key's closing quote: in the first row the second "a" fills
  // columns 8 to 10. Keys are compared within one object only, so the last row is fine.
  const Case cases[] = {
      {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 10"},
      {R"([{"x":1},{"x":1,"y":{"k":0,"k":0}}])", "duplicate field `k` at line 1 column 30"},
      {"{\n  \"a\": 1,\n  \"a\": 2\n}", "duplicate field `a` at line 3 column 5"},
      {R"({"a":{"a":1},"b":{"a":1}})", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(StrictReader, LimitsNestingTo128Levels) {
  const auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_EQ(error_of(nested(128, "[", "]")), "ok");
  EXPECT_EQ(error_of(nested(129, "[", "]")), "recursion limit exceeded at line 1 column 129");
  // Each repeat opens two levels with six characters. After 64 repeats, 384 characters, all 128
  // levels are in use, so the brace at column 385 is refused. Objects and arrays count alike.
  EXPECT_EQ(error_of(nested(127, "{\"k\":[", "]}")), "recursion limit exceeded at line 1 column 385");
  EXPECT_EQ(error_of(nested(64, "{\"k\":[", "]}")), "ok");
}

TEST(StrictReader, NamesSyntaxFaultsWithTheirPosition) {
  struct Case {
    const char* text;
    const char* message;
  };
  // When the text ends too early, the position is that of the last character read: "[1," gives
  // column 3 and the empty text column 0. A fault before the end names the character that does not
  // fit, such as the bracket in column 4 of "[1,]". Comments, leading zeros and a byte order mark
  // are refused like other faults.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {"[1,", "EOF while parsing a list at line 1 column 3"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"({"a":1}x)", "trailing characters at line 1 column 8"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[}", "expected value at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 10"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"tru", "expected value at line 1 column 3"},
      {"nulll", "trailing characters at line 1 column 5"},
      {"/*c*/1", "expected value at line 1 column 1"},
      {"01", "trailing characters at line 1 column 2"},
      {"1.", "invalid number at line 1 column 2"},
      {"-", "invalid number at line 1 column 1"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\ud800")", "invalid unicode code point at line 1 column 8"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{\n\"a\":\n}", "expected value at line 3 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(StrictReader, NeverQuotesTheInput) {
  // The rows fail at different places around the word: inside the string, right after it, at a bad
  // escape and outside quotes. A repeated key is not among them, since that message does name the
  // key.
  const char* cases[] = {
      R"({"k":"SECRET)",         R"({"k":"SECRET" "x":1})", R"(["SECRET",])",
      "\"SECRET\x01\"",          R"("SECRET\q")",           R"(SECRET)",
      R"({"k":"SECRET"}SECRET)", R"({"k":"\uD800SECRET"})", R"([1,"SECRET"] "SECRET")",
  };
  for (const char* text : cases) {
    const auto parsed = parse_strict(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().message.find("SECRET"), std::string::npos) << parsed.error().message;
  }
}

TEST(Locate, FindsTheSpotOfAPath) {
  const std::string text = "{\"a\": [1, {\"b\": \"x\"}, [2]],\n \"c\": 30}";
  // An offset lies just past its spot: past the key, past a plain value or a container's opening
  // bracket, or, for the end, past the closing bracket.
  const auto at = [&](std::vector<PathStep> path, Spot spot) { return locate(text, path, spot); };
  EXPECT_EQ(at({}, Spot::value), 1u);                           // after the opening brace
  EXPECT_EQ(at({}, Spot::end), text.size());                    // after the closing brace
  EXPECT_EQ(at({"a", std::size_t{0}}, Spot::value), 8u);        // after the number 1
  EXPECT_EQ(at({"a", std::size_t{1}, "b"}, Spot::key), 14u);    // after the key "b"
  EXPECT_EQ(at({"a", std::size_t{1}, "b"}, Spot::value), 19u);  // after "x"
  EXPECT_EQ(at({"a", std::size_t{2}}, Spot::end), 25u);         // after [2]
  EXPECT_EQ(at({"c"}, Spot::value), text.size() - 1);           // after 30
  EXPECT_EQ(position_suffix(text, at({"c"}, Spot::value)), " at line 2 column 8");
  // A path that leads nowhere gives the end of the text, so a caller always has a position to
  // report.
  EXPECT_EQ(at({"missing"}, Spot::value), text.size());
}

}  // namespace
}  // namespace parlune::json
