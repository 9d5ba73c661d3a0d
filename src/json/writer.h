// Compact JSON output: a streaming writer that keeps the order it is given, and
// dumps of in-memory values (sorted keys for nlohmann::json, insertion order for
// nlohmann::ordered_json). Floats come out in their shortest round-trip form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace parlune::json {

// Appends `text` as a JSON string. Invalid UTF-8 is replaced by U+FFFD, so the
// output is always valid JSON.
void append_string(std::string& out, std::string_view text);
// How much of `text`, from its start, append_string copies as it stands: a
// caller that wrote the text in place needs the escapes only when it is less.
std::size_t plain_length(std::string_view text);

// Shortest decimal that reads back to the same value; "null" when not finite.
// An integral value keeps a ".0" so that it still reads as a float.
void append_float(std::string& out, float value);
void append_double(std::string& out, double value);

// The double whose shortest form is that of the float (0.7f -> 0.7), for
// putting 32-bit floats into in-memory values without widening noise.
double float_value(float value);

// Compact writer: commas are placed by the writer, keys and values are written
// in the order of the calls.
class Writer {
 public:
  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void number(float value);
  void number(double value);
  void string(std::string_view value);
  void key(std::string_view name);
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  bool need_comma_ = false;
};

// Compact text of an in-memory value: keys ascending (nlohmann::json keeps its
// objects sorted) or in insertion order (nlohmann::ordered_json).
std::string write(const nlohmann::json& value);
std::string write(const nlohmann::ordered_json& value);

}  // namespace parlune::json
