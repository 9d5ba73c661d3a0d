#include "base/unicode_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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

// Every run of white space in `text` written at `to` as one space, one at
// the start dropped, one at the end kept; returns the new end. A character at
// a time, for processors without SSSE3.
char* collapse_chars(std::string_view text, char* to) {
  bool space_before = true;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const bool space = is_unicode_space(next_char(text, pos));
    if (space && !space_before) *to++ = ' ';
    if (!space) {
      std::memcpy(to, text.data() + at, pos - at);
      to += pos - at;
    }
    space_before = space;
  }
  return to;
}

#if defined(__x86_64__)
bool has_ssse3() {
  static const bool supported = __builtin_cpu_supports("ssse3") != 0 && __builtin_cpu_supports("popcnt") != 0;
  return supported;
}

[[gnu::always_inline]] inline __m128i bytes_equal(__m128i block, unsigned char value) {
  return _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(value)));
}

// The sixteen bytes `a` for collapsing, with `b` and `c` the sixteen from one
// and two bytes on: `starts` holds 0xFF where a white space character starts,
// `start_bits` the same as bits, `space` a bit for each byte that belongs to
// one; `carry` brings in and takes on the bytes of a character that crosses
// into the next block. Every non-ASCII member of is_unicode_space is matched
// by its bytes; a byte sequence that matches is always well formed and always
// read from its lead byte, since none of its lead bytes is a continuation byte.
struct SpaceBits {
  __m128i starts;
  unsigned start_bits;
  unsigned space;
};

[[gnu::always_inline]] inline SpaceBits space_bits(__m128i a, __m128i b, __m128i c, unsigned& carry) {
  const __m128i ascii = _mm_or_si128(bytes_equal(a, ' '), _mm_and_si128(_mm_cmpgt_epi8(a, _mm_set1_epi8(0x08)),
                                                                        _mm_cmplt_epi8(a, _mm_set1_epi8(0x0E))));
  // Most blocks have no lead byte of a white space character beyond ASCII.
  const __m128i leads = _mm_or_si128(_mm_or_si128(bytes_equal(a, 0xC2), bytes_equal(a, 0xE1)),
                                     _mm_or_si128(bytes_equal(a, 0xE2), bytes_equal(a, 0xE3)));
  if (_mm_movemask_epi8(leads) == 0) {
    const auto start_bits = static_cast<unsigned>(_mm_movemask_epi8(ascii));
    const unsigned space = start_bits | carry;
    carry = 0;
    return {ascii, start_bits, space};
  }
  // U+0085 and U+00A0.
  const __m128i two = _mm_and_si128(bytes_equal(a, 0xC2), _mm_or_si128(bytes_equal(b, 0x85), bytes_equal(b, 0xA0)));
  // U+1680; U+2000..U+200A, U+2028, U+2029, U+202F; U+205F; U+3000. Signed
  // compare: below 0x8B as a signed byte is 0x80..0x8A.
  const __m128i third_80 = bytes_equal(c, 0x80);
  const __m128i after_e2_80 =
      _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(0x8B))), bytes_equal(c, 0xAF)),
                   _mm_or_si128(bytes_equal(c, 0xA8), bytes_equal(c, 0xA9)));
  const __m128i e2 = _mm_or_si128(_mm_and_si128(bytes_equal(b, 0x80), after_e2_80),
                                  _mm_and_si128(bytes_equal(b, 0x81), bytes_equal(c, 0x9F)));
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(bytes_equal(a, 0xE1), _mm_and_si128(bytes_equal(b, 0x9A), third_80)),
                                _mm_and_si128(bytes_equal(a, 0xE2), e2)),
                   _mm_and_si128(bytes_equal(a, 0xE3), _mm_and_si128(bytes_equal(b, 0x80), third_80)));
  const auto two_bits = static_cast<unsigned>(_mm_movemask_epi8(two));
  const auto three_bits = static_cast<unsigned>(_mm_movemask_epi8(three));
  const __m128i starts = _mm_or_si128(ascii, _mm_or_si128(two, three));
  const auto start_bits = static_cast<unsigned>(_mm_movemask_epi8(starts));
  const unsigned space = start_bits | (two_bits << 1) | (three_bits << 1) | (three_bits << 2) | carry;
  carry = space >> 16;
  return {starts, start_bits, space & 0xFFFF};
}

// For each set of bits of an eight-byte half, the shuffle that moves the bytes
// whose bits are set to its front (0x80 clears the rest).
constexpr std::array<std::uint64_t, 256> kPackHalf = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    unsigned packed = 0;
    for (unsigned at = 0; at < 8; ++at) {
      if ((bits >> at) & 1) table[bits] |= std::uint64_t{at} << (8 * packed++);
    }
    for (; packed < 8; ++packed) table[bits] |= std::uint64_t{0x80} << (8 * packed);
  }
  return table;
}();

struct Collapsing {
  char* to;
  unsigned carry = 0;
  unsigned space_before = 1;  // so that a run at the start is dropped
};

// Appends the kept bytes of the sixteen `a` (those of the `valid` bits), `b`
// and `c` as for space_bits: each byte that is not white space, and the start
// of each run written as a space. Writes sixteen bytes, whatever it keeps.
[[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline void collapse_block(__m128i a, __m128i b, __m128i c,
                                                                               unsigned valid, Collapsing& state) {
  const SpaceBits bits = space_bits(a, b, c, state.carry);
  const unsigned keep = (~bits.space | (bits.start_bits & ~((bits.space << 1) | state.space_before))) & valid;
  state.space_before = (bits.space >> 15) & 1;
  const __m128i written =
      _mm_or_si128(_mm_andnot_si128(bits.starts, a), _mm_and_si128(bits.starts, _mm_set1_epi8(' ')));
  const __m128i order = _mm_unpacklo_epi64(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackHalf[keep & 0xFF])),
      _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackHalf[keep >> 8])), _mm_set1_epi8(8)));
  const __m128i packed = _mm_shuffle_epi8(written, order);
  const auto low = static_cast<unsigned>(__builtin_popcount(keep & 0xFF));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(state.to), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(state.to + low), _mm_unpackhi_epi64(packed, packed));
  state.to += low + static_cast<unsigned>(__builtin_popcount(keep >> 8));
}

// For a shuffle of a text's last sixteen bytes: from offset k on, the bytes
// from k on followed by zeros (0x80 clears a byte).
constexpr std::array<char, 48> kFromLastSixteen = [] {
  std::array<char, 48> table{};
  for (std::size_t at = 0; at < table.size(); ++at) table[at] = static_cast<char>(at < 16 ? at : 0x80);
  return table;
}();

// The sixteen bytes of `text` from `at` on, zeros past its end, where `last`
// holds its last sixteen (right-aligned behind zeros for a shorter text).
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i padded_from(std::string_view text, __m128i last,
                                                                        std::size_t at) {
  if (at + 16 <= text.size()) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
  const auto* order = reinterpret_cast<const __m128i*>(kFromLastSixteen.data() + (at + 16 - text.size()));
  return _mm_shuffle_epi8(last, _mm_loadu_si128(order));
}

// collapse_chars sixteen bytes at a time; `to` must have sixteen bytes to spare.
[[gnu::target("ssse3,popcnt")]] char* collapse_blocks(std::string_view text, char* to) {
  const auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  Collapsing state{to};
  const std::size_t size = text.size();
  std::size_t pos = 0;
  for (; pos + 18 <= size; pos += 16) {
    const char* p = text.data() + pos;
    collapse_block(load(p), load(p + 1), load(p + 2), 0xFFFF, state);
  }
  if (pos == size) return state.to;
  // The last bytes padded with zeros, which match no white space: shuffled
  // out of the text's last sixteen in registers, since a padded copy would be
  // read back before its stores could be forwarded. A shorter text is copied.
  __m128i last;
  if (size >= 16) {
    last = load(text.data() + size - 16);
  } else {
    char padded[16] = {};
    std::memcpy(padded + 16 - size, text.data(), size);
    last = load(padded);
  }
  for (; pos < size; pos += 16) {
    const std::size_t left = size - pos;
    collapse_block(padded_from(text, last, pos), padded_from(text, last, pos + 1), padded_from(text, last, pos + 2),
                   left >= 16 ? 0xFFFF : (1u << left) - 1, state);
  }
  return state.to;
}
#endif

}  // namespace

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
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
  // Written through a pointer into a buffer longer than the text (the result
  // is never longer).
  std::string out(text.size() + 16, '\0');
  out.resize(static_cast<std::size_t>(collapse_unicode_space_to(text, out.data()) - out.data()));
  return out;
}

char* collapse_unicode_space_to(std::string_view text, char* const to) {
#if defined(__x86_64__)
  char* end = has_ssse3() ? collapse_blocks(text, to) : collapse_chars(text, to);
#else
  char* end = collapse_chars(text, to);
#endif
  if (end != to && end[-1] == ' ') --end;
  return end;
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
