// The wait a throttling AI service asks for in its "retry-after" header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace parlune::ai {

// Whole seconds, when the value is visible ASCII (or tabs) holding an unsigned
// decimal number with at most one leading "+"; nothing for a date, an empty or
// missing value, a sign other than one "+", or a number beyond 64 bits.
std::optional<std::uint64_t> parse_retry_after(std::optional<std::string_view> value);

}  // namespace parlune::ai
