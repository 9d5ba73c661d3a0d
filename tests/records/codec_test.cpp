/*
 * Pins down how the record codec turns JSON into plain structs and back, down to the wording of
 * its error messages. Small records come first, some paired with a json_rules overload that
 * loosens or tightens decoding for that type. The tests then reach the codec by two paths:
 * from_json_text reads text and ends its errors with a line and column, while from_value reads an
 * already parsed nlohmann::json tree, which keeps no positions. Encoding mirrors this, with
 * to_json_text writing text directly and to_value building a tree.
 */
#include "records/codec.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Small records that exercise each rule of the codec on its own.
namespace parlune::codec_test {

// With three variants an unknown name is answered by "expected one of" and the full list, in the
// order given here.
enum class Engine { openAi, localWhisper, groq };
PARLUNE_ENUM(Engine, openAi, localWhisper, groq)

enum class Side { left, right };
// Two variants use a different wording, "expected `left` or `right`", so this enum exists beside
// the three-way one.
PARLUNE_ENUM(Side, left, right)

struct Prefs {
  // These initial values are also the decoding defaults. Because the rules below set
  // whole_default, a key left out keeps the value written here, so changing one changes what "{}"
  // decodes to.
  bool onboardingCompleted = false;
  std::uint8_t onboardingStep = 1;
  std::uint32_t retentionDays = 30;
  Engine engine = Engine::openAi;
  std::optional<std::string> micDevice;
  std::vector<std::string> terms;
  bool operator==(const Prefs&) const = default;
};
// Field order in this list matters: it is the order of written keys and the order in which the
// array form fills fields, so "[true,3]" sets onboardingCompleted and onboardingStep.
PARLUNE_RECORD(Prefs, onboardingCompleted, onboardingStep, retentionDays, engine, micDevice, terms)
constexpr records::Rules json_rules(const Prefs*) { return {.whole_default = true}; }

// No json_rules overload here, so the initializer of engine is not a decoding default: leaving
// that key out is an error even though the member has a value.
struct Preset {
  std::string id;
  std::string name;
  Prefs config;
  Engine engine = Engine::openAi;
  bool operator==(const Preset&) const = default;
};
PARLUNE_RECORD(Preset, id, name, config, engine)

struct Strict {
  // The keys of this record are the only ones accepted, and owner alone may be left out. An
  // explicit null for owner still fails, since a default stands in for an absent key and not for
  // null.
  Side kind = Side::left;
  std::string owner;
  std::vector<std::uint32_t> references;
  bool operator==(const Strict&) const = default;
};
PARLUNE_RECORD(Strict, kind, owner, references)
constexpr records::Rules json_rules(const Strict*) { return {.refuse_unknown = true, .defaulted = {"owner"}}; }

// Two optionals that differ only in c being listed as defaulted. In the array form ["a"] fails
// because b has no element, while ["a",null] may stop before c. In the object form b can simply be
// absent and becomes nullopt.
struct Tail {
  std::string a;
  std::optional<std::string> b;
  std::optional<std::string> c;
  bool operator==(const Tail&) const = default;
};
PARLUNE_RECORD(Tail, a, b, c)
constexpr records::Rules json_rules(const Tail*) { return {.defaulted = {"c"}}; }

// A single field makes the length error say "1 element" in the singular.
struct One {
  std::string text;
};
PARLUNE_RECORD(One, text)

struct Widths {
  // One member for each integer width and sign, named after its type. The whole-record default
  // lets a test send a single key and leave the other seven at zero.
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
};
PARLUNE_RECORD(Widths, u8, u16, u32, u64, i8, i16, i32, i64)
constexpr records::Rules json_rules(const Widths*) { return {.whole_default = true}; }

// Has no defaults, so the array form needs all three elements, with null standing for an empty
// maybe.
struct Floats {
  float f32 = 0;
  double f64 = 0;
  std::optional<float> maybe;
  bool operator==(const Floats&) const = default;
};
PARLUNE_RECORD(Floats, f32, f64, maybe)

struct Nest {
  // Puts records inside a list and an optional, to check that positions and rules still hold one
  // level down.
  std::vector<Strict> items;
  std::optional<Tail> tail;
};
PARLUNE_RECORD(Nest, items, tail)

}  // namespace parlune::codec_test

namespace parlune::records {
namespace {

using namespace codec_test;

// Reduces a decode to a string that tables can compare: the error message, or "ok". The decoded
// value is dropped, so "ok" proves acceptance only.
template <class T>
std::string text_error(std::string_view text) {
  auto decoded = from_json_text<T>(text);
  return decoded ? "ok" : decoded.error().message;
}

// The text is parsed by nlohmann first, so it must be valid JSON: malformed text would throw there
// and never reach the codec.
template <class T>
std::string value_error(std::string_view text) {
  auto decoded = from_value<T>(nlohmann::json::parse(text));
  return decoded ? "ok" : decoded.error().message;
}

struct Case {
  const char* what;
  // A plain function pointer lets one table mix record types and both decoding paths, since each
  // helper instantiation has this same signature.
  std::string (*decode)(std::string_view);
  const char* text;
  const char* result;
};

// Columns count from 1 and mostly name the last character read. In {"retentionDays":null} the null
// fills columns 18 to 21, so 21 is reported. A missing key is noticed only when the object closes,
// hence column 33, the final brace, for the absent engine.
TEST(RecordCodec, FollowsTheReaderRules) {
  const Case cases[] = {
      // whole-record default
      {"empty object", text_error<Prefs>, "{}", "ok"},
      {"null is no default", text_error<Prefs>, R"({"retentionDays":null})",
       "invalid type: null, expected u32 at line 1 column 21"},
      {"repeated key", text_error<Prefs>, R"({"retentionDays":30,"retentionDays":14})",
       "duplicate field `retentionDays` at line 1 column 35"},
      {"unknown key dropped", text_error<Prefs>, R"({"retentionDays":14,"theme":{"a":[1,{"b":null}]}})", "ok"},
      // unknown keys refused
      {"unknown key refused", text_error<Strict>, R"({"kind":"left","id":"x","references":[]})",
       "unknown field `id`, expected one of `kind`, `owner`, `references` at line 1 column 19"},
      {"refused on the value path", value_error<Strict>, R"({"kind":"left","references":[],"zz":1})",
       "unknown field `zz`, expected one of `kind`, `owner`, `references`"},
      {"field default", text_error<Strict>, R"({"kind":"right","references":[1]})", "ok"},
      {"null is no field default", text_error<Strict>, R"({"kind":"right","owner":null,"references":[]})",
       "invalid type: null, expected a string at line 1 column 28"},
      // missing keys
      {"missing key", text_error<Preset>, R"({"id":"p","name":"n","config":{}})",
       "missing field `engine` at line 1 column 33"},
      {"first missing in declaration order", value_error<Preset>, R"({"engine":"groq","config":{}})",
       "missing field `id`"},
      {"nested defaults", text_error<Preset>, R"({"id":"p","name":"n","config":{},"engine":"groq"})", "ok"},
      {"type error before missing key", value_error<Preset>, R"({"name":5})",
       "invalid type: integer `5`, expected a string"},
      // enums
      {"variant case matters", text_error<Prefs>, R"({"engine":"OpenAi"})",
       "unknown variant `OpenAi`, expected one of `openAi`, `localWhisper`, `groq` at line 1 column 18"},
      {"two variants", value_error<Strict>, R"({"kind":"up","references":[]})",
       "unknown variant `up`, expected `left` or `right`"},
      {"one-key object", text_error<Prefs>, R"({"engine":{"groq":null}})", "ok"},
      {"one-key object with a value", text_error<Prefs>, R"({"engine":{"groq":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 19"},
      {"one-key object, unknown name", text_error<Prefs>, R"({"engine":{"Groq":null}})",
       "unknown variant `Groq`, expected one of `openAi`, `localWhisper`, `groq` at line 1 column 17"},
      {"empty object as enum", value_error<Prefs>, R"({"engine":{}})",
       "invalid value: map, expected map with a single key"},
      {"two-key object as enum", value_error<Prefs>, R"({"engine":{"groq":null,"openAi":null}})",
       "invalid value: map, expected map with a single key"},
      {"number as enum", value_error<Prefs>, R"({"engine":2})", "invalid type: integer `2`, expected string or map"},
      // numbers
      {"u8 too large", text_error<Prefs>, R"({"onboardingStep":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 21"},
      {"u8 negative", value_error<Prefs>, R"({"onboardingStep":-1})", "invalid value: integer `-1`, expected u8"},
      {"u8 with a fraction", value_error<Prefs>, R"({"onboardingStep":1.0})",
       "invalid type: floating point `1.0`, expected u8"},
      {"u8 with an exponent", value_error<Prefs>, R"({"onboardingStep":1e0})",
       "invalid type: floating point `1.0`, expected u8"},
      {"number in a string", value_error<Prefs>, R"({"onboardingStep":"1"})", "invalid type: string, expected u8"},
      {"bool from a number", value_error<Prefs>, R"({"onboardingCompleted":1})",
       "invalid type: integer `1`, expected a boolean"},
      {"list of wrong elements", text_error<Prefs>, R"({"terms":["a",5]})",
       "invalid type: integer `5`, expected a string at line 1 column 15"},
      {"list from an object", value_error<Prefs>, R"({"terms":{}})", "invalid type: map, expected a sequence"},
      // the array form
      {"short array with defaults", text_error<Prefs>, "[true,3]", "ok"},
      {"empty array with defaults", text_error<Prefs>, "[]", "ok"},
      {"empty array without defaults", text_error<Preset>, "[]",
       "invalid length 0, expected struct Preset with 4 elements at line 1 column 2"},
      {"too long array", value_error<Preset>, R"(["p","n",{},"groq",1])",
       "invalid length 5, expected struct Preset with 4 elements"},
      {"exact array", value_error<Preset>, R"(["p","n",[],"groq"])", "ok"},
      {"bad element", text_error<Preset>, R"(["p",2,{},"groq"])",
       "invalid type: integer `2`, expected a string at line 1 column 6"},
      {"optional without default is needed", value_error<Tail>, R"(["a"])",
       "invalid length 1, expected struct Tail with 3 elements"},
      {"optional with default may end", value_error<Tail>, R"(["a",null])", "ok"},
      {"one field", value_error<One>, "[]", "invalid length 0, expected struct One with 1 element"},
      // other shapes and the text
      {"string as record", text_error<Prefs>, R"("prefs")",
       "invalid type: string, expected struct Prefs at line 1 column 7"},
      {"null as record", value_error<Prefs>, "null", "invalid type: null, expected struct Prefs"},
      {"text after the value", text_error<Prefs>, "{} x", "trailing characters at line 1 column 4"},
      {"whitespace around", text_error<Prefs>, " \n{}\n ", "ok"},
      {"nested path", text_error<Nest>,
       "{\"items\":[{\"kind\":\"left\",\"references\":[]},\n{\"kind\":\"left\",\"references\":[1,-2]}]}",
       "invalid value: integer `-2`, expected u32 at line 2 column 33"},
      {"nested unknown key", text_error<Nest>, R"({"items":[],"tail":["a",null]})", "ok"},
  };
  // EXPECT_EQ lets the remaining cases run after a failure, and the label tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.decode(c.text), c.result) << c.what;
}

// Looks at the decoded contents, which the table of messages above cannot show.
TEST(RecordCodec, DecodesValuesAndDefaults) {
  EXPECT_EQ(from_json_text<Prefs>("{}").value(), Prefs{});
  // Elements are matched by position, and the fields past the end of the array keep their initial
  // values, here 30 for retentionDays.
  const Prefs from_array = from_json_text<Prefs>("[true,3]").value();
  EXPECT_TRUE(from_array.onboardingCompleted);
  EXPECT_EQ(from_array.onboardingStep, 3);
  EXPECT_EQ(from_array.retentionDays, 30u);
  EXPECT_EQ(from_json_text<Prefs>(R"({"engine":{"groq":null}})").value().engine, Engine::groq);

  // Defaults apply per record: the inner config may name one key and keep onboardingStep at 1,
  // though the outer Preset needs all four.
  const Preset preset =
      from_value<Preset>(
          nlohmann::json::parse(R"({"id":"p","name":"n","config":{"retentionDays":7},"engine":"localWhisper"})"))
          .value();
  EXPECT_EQ(preset.config.retentionDays, 7u);
  EXPECT_EQ(preset.config.onboardingStep, 1);
  EXPECT_EQ(preset.engine, Engine::localWhisper);

  // Both ends of the u32 range in one list, with owner absent and therefore empty.
  const Strict strict = from_json_text<Strict>(R"({"kind":"right","references":[0,4294967295]})").value();
  EXPECT_EQ(strict, (Strict{Side::right, "", {0, 4294967295u}}));

  const Tail tail = from_json_text<Tail>(R"(["a",null])").value();
  EXPECT_FALSE(tail.b);
  EXPECT_FALSE(tail.c);
  EXPECT_EQ(from_json_text<Tail>(R"({"a":"x","c":"z"})").value(), (Tail{"x", std::nullopt, "z"}));

  // A float field also takes an integer token such as -1.
  const Floats floats = from_json_text<Floats>(R"({"f32":-1,"f64":1e300,"maybe":0.25})").value();
  EXPECT_EQ(floats, (Floats{-1.0f, 1e300, 0.25f}));
  // The largest u64 is accepted for a float and rounded to the nearest one, 2 to the power 64.
  EXPECT_EQ(from_json_text<Floats>("[18446744073709551615,0,null]").value().f32, 18446744073709551615.0f);
  EXPECT_EQ(from_json_text<Floats>("[3.4028234e38,-1e308,-3.4028234e38]").value().f32, 3.4028234e38f);
  // 1e39 is beyond the largest float, about 3.4e38, and is refused instead of becoming infinity.
  // The next check shows the same limit inside an optional.
  EXPECT_EQ(value_error<Floats>("[1e39,0,null]"), "invalid value: floating point `1e+39`, expected f32");
  EXPECT_EQ(value_error<Floats>("[0,0,-1e39]"), "invalid value: floating point `-1e+39`, expected f32");
}

// Each width is tried at its lowest and highest value and one step beyond both. The 64-bit types
// are written out by hand further down, because a step past their range does not fit the
// arithmetic used here.
TEST(RecordCodec, ChecksEveryIntegerWidth) {
  struct Case {
    const char* key;
    std::string lowest;
    std::string highest;
    const char* name;
  };
  // The argument serves only to deduce the type. std::to_string promotes the 8-bit types to int,
  // so they come out as digits and not as characters.
  const auto range = [](auto type) {
    using T = decltype(type);
    return std::pair{std::to_string(std::numeric_limits<T>::min()), std::to_string(std::numeric_limits<T>::max())};
  };
  const auto [u8_low, u8_high] = range(std::uint8_t{});
  const auto [u16_low, u16_high] = range(std::uint16_t{});
  const auto [u32_low, u32_high] = range(std::uint32_t{});
  const auto [i8_low, i8_high] = range(std::int8_t{});
  const auto [i16_low, i16_high] = range(std::int16_t{});
  const auto [i32_low, i32_high] = range(std::int32_t{});
  const Case cases[] = {
      {"u8", u8_low, u8_high, "u8"}, {"u16", u16_low, u16_high, "u16"}, {"u32", u32_low, u32_high, "u32"},
      {"i8", i8_low, i8_high, "i8"}, {"i16", i16_low, i16_high, "i16"}, {"i32", i32_low, i32_high, "i32"},
  };
  const auto decode = [](const std::string& key, const std::string& number) {
    return value_error<Widths>("{\"" + key + "\":" + number + "}");
  };
  // Works in long long, which has room for one step past any 32-bit limit: "-128" with step -1
  // gives "-129".
  const auto outside = [](const std::string& number, int step) { return std::to_string(std::stoll(number) + step); };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.key, c.lowest), "ok") << c.key;
    EXPECT_EQ(decode(c.key, c.highest), "ok") << c.key;
    EXPECT_EQ(decode(c.key, outside(c.lowest, -1)),
              "invalid value: integer `" + outside(c.lowest, -1) + "`, expected " + c.name);
    EXPECT_EQ(decode(c.key, outside(c.highest, 1)),
              "invalid value: integer `" + outside(c.highest, 1) + "`, expected " + c.name);
  }
  // The largest u64 passes. One more fits no 64-bit integer, so the parser stores it as a double
  // and the codec reports a wrong type, not a wrong range.
  EXPECT_EQ(decode("u64", "18446744073709551615"), "ok");
  EXPECT_EQ(decode("u64", "18446744073709551616"),
            "invalid type: floating point `18446744073709551616.0`, expected u64");
  EXPECT_EQ(decode("u64", "-1"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(decode("i64", "-9223372036854775808"), "ok");
  EXPECT_EQ(decode("i64", "9223372036854775807"), "ok");
  // This number still fits an unsigned 64-bit integer, so it arrives as an integer and fails on
  // range. The next one, below the i64 minimum, arrives as a double already rounded to
  // -9223372036854775808.0, which is why the message shows a different last digit.
  EXPECT_EQ(decode("i64", "9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(decode("i64", "-9223372036854775809"),
            "invalid type: floating point `-9223372036854775808.0`, expected i64");

  // Values built in memory hold small positive numbers as signed integers.
  EXPECT_EQ(from_value<Widths>(nlohmann::json{{"u8", 255}}).value().u8, 255);
  // The range check must therefore cover signed storage too, or 256 would be cut down to fit.
  EXPECT_FALSE(from_value<Widths>(nlohmann::json{{"u8", 256}}));
}

// Text output follows the record's field list, writes null for an empty optional and adds no
// spaces.
TEST(RecordCodec, WritesCompactTextInDeclarationOrder) {
  Prefs prefs;
  prefs.terms = {"k8s", "say \"hi\""};
  EXPECT_EQ(
      to_json_text(prefs),
      R"({"onboardingCompleted":false,"onboardingStep":1,"retentionDays":30,"engine":"openAi","micDevice":null,"terms":["k8s","say \"hi\""]})");
  EXPECT_EQ(from_json_text<Prefs>(to_json_text(prefs)).value(), prefs);

  // A float is written with the few digits that identify it as a float: 0.7, not the 0.699999988
  // it becomes when widened to double.
  EXPECT_EQ(to_json_text(Floats{0.7f, 0.1, std::nullopt}), R"({"f32":0.7,"f64":0.1,"maybe":null})");
  // JSON has no NaN or infinity, so both are written as null. A whole number keeps its ".0" and
  // stays recognisable as floating point.
  EXPECT_EQ(
      to_json_text(Floats{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<double>::infinity(), 3.0f}),
      R"({"f32":null,"f64":null,"maybe":3.0})");
  // The i32 minimum is built by subtraction because C++ reads -2147483648 as a minus applied to
  // 2147483648, which does not fit an int.
  EXPECT_EQ(
      to_json_text(Widths{255, 65535, 4294967295u, 18446744073709551615u, -128, -32768, -2147483647 - 1,
                          std::numeric_limits<std::int64_t>::min()}),
      R"({"u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"i8":-128,"i16":-32768,"i32":-2147483648,"i64":-9223372036854775808})");
  EXPECT_EQ(to_json_text(Engine::localWhisper), R"("localWhisper")");
  EXPECT_EQ(to_json_text(std::vector<Side>{Side::right, Side::left}), R"(["right","left"])");
  EXPECT_EQ(variant_name(Engine::groq), "groq");
}

// nlohmann::json objects order their keys alphabetically, whatever order the record declares. The
// 0.7 check makes sure a float does not pick up extra digits on its way through the tree.
TEST(RecordCodec, InMemoryValuesKeepKeysSorted) {
  const Strict strict{Side::left, "me", {3}};
  const nlohmann::json value = to_value(strict);
  EXPECT_EQ(json::write(value), R"({"kind":"left","owner":"me","references":[3]})");
  EXPECT_EQ(json::write(to_value(Tail{"a", std::nullopt, "c"})), R"({"a":"a","b":null,"c":"c"})");
  EXPECT_EQ(json::write(to_value(Floats{0.7f, 0.5, std::nullopt})), R"({"f32":0.7,"f64":0.5,"maybe":null})");
  EXPECT_EQ(from_value<Strict>(value).value(), strict);
}

// Enums and lists can be the whole document, without a record around them.
TEST(RecordCodec, DecodesEnumsAndListsAlone) {
  EXPECT_EQ(from_json_text<Engine>(R"("groq")").value(), Engine::groq);
  EXPECT_EQ(from_json_text<std::vector<Strict>>("[]").value().size(), 0u);
  EXPECT_EQ(text_error<std::vector<Strict>>("{}"), "invalid type: map, expected a sequence at line 1 column 1");
  // Positions count from the start of the line, not of the element: the first object fills columns
  // 2 to 32, and the closing quote of "x" in the second is column 67.
  EXPECT_EQ(
      text_error<std::vector<Strict>>(R"([{"kind":"left","references":[]},{"kind":"left","references":[],"x":0}])"),
      "unknown field `x`, expected one of `kind`, `owner`, `references` at line 1 column 67");
}

// Error messages may end up in logs, so a string found where another type belongs is named only by
// its kind. Numbers, key names and unknown enum names do appear in messages, as the table above
// shows.
TEST(RecordCodec, NeverQuotesStringValues) {
  const char* cases[] = {
      R"({"onboardingStep":"SECRET"})",
      R"({"micDevice":["SECRET"]})",
      R"({"terms":"SECRET"})",
      R"(["SECRET"])",
  };
  for (const char* text : cases) {
    const auto decoded = from_json_text<Prefs>(text);
    // Stops the test on an unexpected success, because there would be no error to read in the next
    // line.
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().message.find("SECRET"), std::string::npos) << decoded.error().message;
  }
}

}  // namespace
}  // namespace parlune::records
