// Sums that stop at the type's largest or smallest value instead of wrapping.
#pragma once

#include <concepts>
#include <limits>

namespace parlune::base {

template <std::integral T>
constexpr T saturating_add(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace parlune::base
