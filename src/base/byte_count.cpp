#include "base/byte_count.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parlune::base {

std::size_t count_byte(std::string_view text, char byte) {
  std::size_t count = 0;
  std::size_t pos = 0;
#if defined(__SSE2__)
  // Each byte lane counts its matches (a true compare is -1) for up to 255
  // blocks, and the lanes are then summed.
  const __m128i wanted = _mm_set1_epi8(byte);
  while (pos + 16 <= text.size()) {
    __m128i lanes = _mm_setzero_si128();
    for (int blocks = 0; blocks < 255 && pos + 16 <= text.size(); ++blocks, pos += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; pos < text.size(); ++pos) count += text[pos] == byte ? 1 : 0;
  return count;
}

}  // namespace parlune::base
