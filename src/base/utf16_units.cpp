#include "base/utf16_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parlune::base {

std::size_t count_utf16_units_of_valid_utf8(std::string_view text) {
  std::size_t units = 0;
  std::size_t pos = 0;
#if defined(__SSE2__)
  // Signed compares: bytes that start a character are above 0xBF (the last
  // continuation byte), four-byte leads above 0xEF and negative. Each byte
  // lane counts what it has seen (a true compare is -1), at most two a
  // block, for up to 127 blocks, and the lanes are then summed.
  const __m128i last_continuation = _mm_set1_epi8(static_cast<char>(0xBF));
  const __m128i before_four = _mm_set1_epi8(static_cast<char>(0xEF));
  while (pos + 16 <= text.size()) {
    __m128i lanes = _mm_setzero_si128();
    for (int blocks = 0; blocks < 127 && pos + 16 <= text.size(); ++blocks, pos += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
      const __m128i starts = _mm_cmpgt_epi8(block, last_continuation);
      const __m128i four =
          _mm_and_si128(_mm_cmpgt_epi8(block, before_four), _mm_cmplt_epi8(block, _mm_setzero_si128()));
      lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, starts), four);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    units += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    units += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  return units;
}

}  // namespace parlune::base
