/*
 * Checks the JSON output side: functions that append a single number or string, a Writer fed call
 * by call, and write and write_pretty for whole nlohmann values. Floats take the shortest digits
 * that read back the same, values JSON cannot express become null, and malformed UTF-8 is
 * replaced. Object members come out in the order the value holds them, sorted for json and as
 * inserted for ordered_json.
 */
#include "json/writer.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/pretty.h"
#include "json/strict.h"

namespace parlune::json {
namespace {

TEST(JsonWriter, WritesFloatsShortest) {
  struct Case {
    float value;
    const char* text;
  };
  // Whole floats keep their ".0", so a reader still sees a float, and minus zero keeps its sign.
  // JSON has no form for NaN or the infinities, hence null.
  const Case cases[] = {
      {0.7f, "0.7"},
      {1.0f, "1.0"},
      {-0.0f, "-0.0"},
      {100.0f, "100.0"},
      {-1.5f, "-1.5"},
      {1e-7f, "1e-07"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_float(out, c.value);
    EXPECT_EQ(out, c.text);
  }
  std::string out;
  append_double(out, 0.1);
  EXPECT_EQ(out, "0.1");
  // Widening 0.7f directly would give about 0.699999988. float_value gives the double that prints
  // as 0.7, so a float can go into a json value without stray digits.
  EXPECT_EQ(float_value(0.7f), 0.7);
}

TEST(JsonWriter, EscapesStringsAndMendsBadUtf8) {
  struct Case {
    std::string text;
    std::string written;
  };
  // The slash and DEL stay as they are, and control characters without a short escape become four
  // hex digits in lower case. Broken UTF-8 gets one replacement character per byte, so the
  // overlong C0 AF gives two. The literal after FF is split because the hex escape would otherwise
  // swallow the b.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
  };
  for (const auto& c : cases) {
    std::string out;
    append_string(out, c.text);
    EXPECT_EQ(out, c.written);
    // The strict reader refuses raw control characters and malformed UTF-8, so reading the output
    // back shows that none was left in it.
    EXPECT_TRUE(parse_strict(out)) << out;
  }
}

// Long texts are read sixteen bytes at a time: a character that needs care is
// still found at every place of such a step.
TEST(JsonWriter, EscapesAtAnyPlaceOfALongText) {
  struct Special {
    std::string text;
    std::string written;
  };
  const Special specials[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\x1f", "\\u001f"},
      {"\n", "\\n"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xE2\x80\x94\xF0\x9F\x98\x80", "\xE2\x80\x94\xF0\x9F\x98\x80"},
      {"\xE2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC3\xA9\"\x01", "\xC3\xA9\\\"\\u0001"},
  };
  // Forty characters span more than two steps of sixteen, so moving the special text from 0 to 40
  // puts it at every offset within a step and across the edges.
  const std::string plain = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLM";
  for (const auto& special : specials) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      // The bracket already in the string shows that append_string adds to the end and keeps what
      // was there.
      std::string out = "[";
      append_string(out, plain.substr(0, at) + special.text + plain.substr(at));
      EXPECT_EQ(out, "[\"" + plain.substr(0, at) + special.written + plain.substr(at) + '"') << at;
      // At the end of a text of any length: the last sixteen bytes are read as one step.
      out.clear();
      append_string(out, plain.substr(0, at) + special.text);
      EXPECT_EQ(out, '"' + plain.substr(0, at) + special.written + '"') << at;
    }
  }
}

TEST(JsonWriter, PlacesCommasInNestedOutput) {
  // No call asks for a comma. The writer has to put one before every element or key but the first
  // of its container, also after a nested container has closed, and none between a key and its
  // value.
  Writer writer;
  writer.begin_object();
  writer.key("b");
  writer.begin_array();
  writer.integer(-1);
  writer.unsigned_integer(18446744073709551615u);
  writer.begin_object();
  writer.end_object();
  writer.begin_array();
  writer.end_array();
  writer.null();
  writer.end_array();
  writer.key("a");
  writer.boolean(false);
  writer.end_object();
  EXPECT_EQ(writer.text(), R"({"b":[-1,18446744073709551615,{},[],null],"a":false})");
}

TEST(JsonWriter, DumpsInMemoryValuesCompactly) {
  // The stored type decides the form: 2.0 keeps its fraction and -3 stays an integer.
  const auto sorted = nlohmann::json::parse(R"({"role":"user","content":"hi","n":[1.5,2.0,-3]})");
  EXPECT_EQ(write(sorted), R"({"content":"hi","n":[1.5,2.0,-3],"role":"user"})");
  const auto ordered = nlohmann::ordered_json::parse(R"({"role":"user","content":"hi"})");
  EXPECT_EQ(write(ordered), R"({"role":"user","content":"hi"})");
  nlohmann::json widened = {{"opacity", float_value(0.7f)}, {"bad", std::nan("")}};
  EXPECT_EQ(write(widened), R"({"bad":null,"opacity":0.7})");
}

TEST(JsonPretty, IndentsMembersAndKeepsEmptyContainersShort) {
  // Even the one-element array [1] is spread over three lines; only empty containers stay on one.
  // The expected text also ends without a line feed.
  const auto value = nlohmann::ordered_json::parse(
      R"({"b": [], "a": {"x": 1, "y": [0.5, 2.0, "s"], "z": {}}, "c": [[1], {"k": null}], "d": 3.0})");
  EXPECT_EQ(write_pretty(value),
            "{\n"
            "  \"b\": [],\n"
            "  \"a\": {\n"
            "    \"x\": 1,\n"
            "    \"y\": [\n"
            "      0.5,\n"
            "      2.0,\n"
            "      \"s\"\n"
            "    ],\n"
            "    \"z\": {}\n"
            "  },\n"
            "  \"c\": [\n"
            "    [\n"
            "      1\n"
            "    ],\n"
            "    {\n"
            "      \"k\": null\n"
            "    }\n"
            "  ],\n"
            "  \"d\": 3.0\n"
            "}");
  EXPECT_EQ(write_pretty(nlohmann::ordered_json::array()), "[]");
  EXPECT_EQ(write_pretty(nlohmann::ordered_json(0.1)), "0.1");
  EXPECT_EQ(write_pretty(nlohmann::ordered_json::object()), "{}");
}

}  // namespace
}  // namespace parlune::json
