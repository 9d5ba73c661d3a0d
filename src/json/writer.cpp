#include "json/writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

namespace parlune::json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

#if defined(__SSE2__)
// Bit i set where byte i of the sixteen at `p` is ASCII that a JSON string
// holds as it stands: no control character, quote or backslash. Signed
// compare: bytes from 0x80 on are negative, so never set.
unsigned plain_ascii_bits(const char* p) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_andnot_si128(special, _mm_cmpgt_epi8(block, _mm_set1_epi8(0x1F)))));
}
#endif

// The length of the plain ASCII from `at` on. Sixteen bytes at a time where
// SSE2 is there, the last of them read as the text's last sixteen bytes.
std::size_t plain_ascii_run(std::string_view text, std::size_t at) {
  const std::size_t start = at;
#if defined(__SSE2__)
  for (; at + 16 <= text.size(); at += 16) {
    const unsigned bits = plain_ascii_bits(text.data() + at);
    if (bits != 0xFFFF) return at + static_cast<std::size_t>(std::countr_one(bits)) - start;
  }
  if (at < text.size() && text.size() >= 16) {
    const std::size_t last = text.size() - 16;
    const unsigned bits = plain_ascii_bits(text.data() + last) >> (at - last);
    return std::min(static_cast<std::size_t>(std::countr_one(bits)), text.size() - at) + at - start;
  }
#endif
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return at - start;
}

// The length of the text from `at` on that a JSON string holds as it stands:
// plain ASCII and well-formed multi-byte characters.
std::size_t plain_run(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  for (;;) {
    at += plain_ascii_run(text, at);
    if (at == text.size() || static_cast<unsigned char>(text[at]) < 0x80) break;
    const std::size_t length = base::utf8_sequence_length(text, at);
    if (length == 0) break;
    at += length;
  }
  return at - start;
}

// The escape of an ASCII byte that a JSON string cannot hold as it stands.
std::string_view escape(unsigned char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: {
      // \u00XX for the other control characters, from a table of all 32.
      static constexpr auto kControls = [] {
        std::array<std::array<char, 6>, 32> table{};
        constexpr std::string_view kHex = "0123456789abcdef";
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = {'\\', 'u', '0', '0', kHex[i >> 4], kHex[i & 0xF]};
        return table;
      }();
      return {kControls[c].data(), kControls[c].size()};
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
    case value_t::binary: writer.null(); return;
    case value_t::boolean: writer.boolean(value.template get<bool>()); return;
    case value_t::number_integer: writer.integer(value.template get<std::int64_t>()); return;
    case value_t::number_unsigned: writer.unsigned_integer(value.template get<std::uint64_t>()); return;
    case value_t::number_float: writer.number(value.template get<double>()); return;
    case value_t::string: writer.string(value.template get_ref<const typename Json::string_t&>()); return;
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
  // Room for the text as it stands and its quotes, written in place; each
  // byte that needs an escape (at most six bytes) or a replacement adds room.
  std::size_t length = out.size();
  out.resize(length + text.size() + 2);
  out[length++] = '"';
  for (std::size_t i = 0;;) {
    const std::size_t run = plain_run(text, i);
    std::memcpy(out.data() + length, text.data() + i, run);
    length += run;
    i += run;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    out.resize(out.size() + 5);
    const std::string_view written = c >= 0x80 ? kReplacement : escape(c);
    std::memcpy(out.data() + length, written.data(), written.size());
    length += written.size();
    ++i;
  }
  out[length++] = '"';
  out.resize(length);
}

std::size_t plain_length(std::string_view text) { return plain_run(text, 0); }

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
