#include "json/writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

namespace parlune::json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the text from `at` on that a JSON string holds as it stands:
// no control character, quote, backslash or byte of a multi-byte character.
// Sixteen bytes at a time where SSE2 is there.
std::size_t plain_run(std::string_view text, std::size_t at) {
  const std::size_t start = at;
#if defined(__SSE2__)
  const __m128i below_space = _mm_set1_epi8(0x1F);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (at + 16 <= text.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // Signed compare: bytes from 0x80 on are negative, so never plain.
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash));
    const __m128i plain = _mm_andnot_si128(special, _mm_cmpgt_epi8(block, below_space));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(plain));
    if (mask != 0xFFFF) return at + static_cast<std::size_t>(std::countr_one(mask)) - start;
    at += 16;
  }
#endif
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return at - start;
}

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

template <class Number>
void append_shortest(std::string& out, Number value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  out += digits;
  if (digits.find_first_not_of("-0123456789") == std::string_view::npos) out += ".0";
}

template <class Json>
void write_value(Writer& writer, const Json& value) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::null:
    case value_t::discarded:
    case value_t::binary:
      writer.null();
      return;
    case value_t::boolean:
      writer.boolean(value.template get<bool>());
      return;
    case value_t::number_integer:
      writer.integer(value.template get<std::int64_t>());
      return;
    case value_t::number_unsigned:
      writer.unsigned_integer(value.template get<std::uint64_t>());
      return;
    case value_t::number_float:
      writer.number(value.template get<double>());
      return;
    case value_t::string:
      writer.string(value.template get_ref<const typename Json::string_t&>());
      return;
    case value_t::array:
      writer.begin_array();
      for (const auto& element : value) write_value(writer, element);
      writer.end_array();
      return;
    case value_t::object:
      writer.begin_object();
      for (const auto& [key, element] : value.items()) {
        writer.key(key);
        write_value(writer, element);
      }
      writer.end_object();
      return;
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run_start = 0;
  std::size_t i = 0;
  const auto flush = [&] { out.append(text.substr(run_start, i - run_start)); };
  while (i < text.size()) {
    i += plain_run(text, i);
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = base::utf8_sequence_length(text, i);
      if (length != 0) {
        i += length;
        continue;
      }
      flush();
      out += kReplacement;
    } else {
      flush();
      append_escape(out, c);
    }
    ++i;
    run_start = i;
  }
  flush();
  out += '"';
}

void append_float(std::string& out, float value) { append_shortest(out, value); }

void append_double(std::string& out, double value) { append_shortest(out, value); }

double float_value(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::array<char, 64> buffer{};
  const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  double widened = 0;
  std::from_chars(buffer.data(), printed.ptr, widened);
  return widened;
}

void Writer::separate() {
  if (need_comma_) out_ += ',';
}

void Writer::null() {
  separate();
  out_ += "null";
  need_comma_ = true;
}

void Writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  need_comma_ = true;
}

void Writer::integer(std::int64_t value) {
  separate();
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out_.append(buffer.data(), result.ptr);
  need_comma_ = true;
}

void Writer::unsigned_integer(std::uint64_t value) {
  separate();
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out_.append(buffer.data(), result.ptr);
  need_comma_ = true;
}

void Writer::number(float value) {
  separate();
  append_float(out_, value);
  need_comma_ = true;
}

void Writer::number(double value) {
  separate();
  append_double(out_, value);
  need_comma_ = true;
}

void Writer::string(std::string_view value) {
  separate();
  append_string(out_, value);
  need_comma_ = true;
}

void Writer::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
  need_comma_ = false;
}

void Writer::begin_object() {
  separate();
  out_ += '{';
  need_comma_ = false;
}

void Writer::end_object() {
  out_ += '}';
  need_comma_ = true;
}

void Writer::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
}

void Writer::end_array() {
  out_ += ']';
  need_comma_ = true;
}

std::string write(const nlohmann::json& value) {
  Writer writer;
  write_value(writer, value);
  return writer.take();
}

std::string write(const nlohmann::ordered_json& value) {
  Writer writer;
  write_value(writer, value);
  return writer.take();
}

}  // namespace parlune::json
