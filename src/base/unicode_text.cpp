#include "base/unicode_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace parlune::base {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}  // namespace

namespace {

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The length of the all-ASCII prefix of text from pos on, sixteen bytes at a
// time where SSE2 is there.
std::size_t ascii_run(std::string_view text, std::size_t pos) {
  const std::size_t start = pos;
#if defined(__SSE2__)
  while (pos + 16 <= text.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) return pos + static_cast<std::size_t>(std::countr_zero(high)) - start;
    pos += 16;
  }
#endif
  while (pos < text.size() && is_ascii(text[pos])) ++pos;
  return pos - start;
}

// The ASCII members of is_unicode_space.
bool is_ascii_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Whether collapsing copies the byte as it stands: visible ASCII, or a byte of
// a multi-byte character that cannot start white space (every non-ASCII
// member of is_unicode_space starts with 0xC2, 0xE1, 0xE2 or 0xE3).
bool is_plain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80) return byte > ' ';
  return byte != 0xC2 && byte != 0xE1 && byte != 0xE2 && byte != 0xE3;
}

// Copies to `to` the text from pos on that collapsing keeps as it stands:
// plain bytes, and single spaces each followed by one. Returns its length.
// Sixteen bytes at a time where SSE2 is there (`to` has room for sixteen
// bytes more), so that the spaces between words and accented letters do not
// end the run.
std::size_t copy_plain_run(std::string_view text, std::size_t pos, char* to) {
  const std::size_t start = pos;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i zero = _mm_setzero_si128();
  while (pos + 17 <= text.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (pos - start)), block);
    // Signed compares: bytes from 0x80 on are negative.
    const __m128i lead = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xC2))),
                     _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xE1)))),
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xE2))),
                     _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xE3)))));
    const __m128i plain = _mm_or_si128(_mm_cmpgt_epi8(block, space), _mm_andnot_si128(lead, _mm_cmplt_epi8(block, zero)));
    const auto plain_bits = static_cast<unsigned>(_mm_movemask_epi8(plain));
    const auto space_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, space)));
    const unsigned next_plain_bits = (plain_bits >> 1) | (is_plain(text[pos + 16]) ? 0x8000u : 0u);
    const unsigned kept = plain_bits | (space_bits & next_plain_bits);
    if (kept != 0xFFFF) return pos + static_cast<std::size_t>(std::countr_one(kept)) - start;
    pos += 16;
  }
#endif
  while (pos < text.size() &&
         (is_plain(text[pos]) || (text[pos] == ' ' && pos + 1 < text.size() && is_plain(text[pos + 1])))) {
    to[pos - start] = text[pos];
    ++pos;
  }
  return pos - start;
}

}  // namespace

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return value;
}

std::string_view trim_unicode_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the first byte of the last character; a malformed tail byte
    // stands for itself.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const char32_t last = next_char(text.substr(0, end), pos);
    if (pos != end) start = end - 1;
    if (pos != end || !is_unicode_space(last)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    if (!is_unicode_space(next_char(text, at))) break;
    pos = at;
  }
  return trim_unicode_space_end(text.substr(pos));
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII bytes are whole characters: only the rest needs decoding.
    const std::size_t run = ascii_run(text, pos);
    pos += run;
    count += run;
    if (pos < text.size()) {
      next_char(text, pos);
      ++count;
    }
  }
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < limit && pos < text.size(); ++taken) next_char(text, pos);
  return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t limit) {
  const std::size_t total = count_chars(text);
  if (total <= limit) return text;
  return text.substr(first_chars(text, total - limit).size());
}

std::size_t count_words(std::string_view text, std::size_t limit) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size() && words < limit;) {
    const bool space = is_unicode_space(next_char(text, pos));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

bool starts_with_unicode_space(std::string_view text) {
  std::size_t pos = 0;
  return !text.empty() && is_unicode_space(next_char(text, pos));
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

std::string collapse_unicode_space(std::string_view text) {
  // Written through a pointer into a buffer sixteen bytes longer than the
  // text (the result is never longer), copying plain runs whole.
  std::string out(text.size() + 16, '\0');
  char* const begin = out.data();
  char* to = begin;
  const char* const data = text.data();
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (pending_space && is_plain(text[pos])) {
      *to++ = ' ';
      pending_space = false;
    }
    // A run may start with a space only where that space is all there is
    // between two words.
    if (!pending_space && (text[pos] != ' ' || to != begin)) {
      const std::size_t run = copy_plain_run(text, pos, to);
      pos += run;
      to += run;
      if (pos == text.size()) break;
    }
    // One character that is not part of a run.
    if (is_ascii_space(text[pos])) {
      pending_space = to != begin;
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    if (is_unicode_space(next_char(text, pos))) {
      pending_space = to != begin;
      continue;
    }
    if (pending_space) *to++ = ' ';
    pending_space = false;
    std::memcpy(to, data + at, pos - at);
    to += pos - at;
  }
  out.resize(static_cast<std::size_t>(to - begin));
  return out;
}

std::string to_lower_full(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::size_t count_utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t run = ascii_run(text, pos);
    pos += run;
    units += run;
    if (pos < text.size()) units += next_char(text, pos) > 0xFFFF ? 2 : 1;
  }
  return units;
}

}  // namespace parlune::base
