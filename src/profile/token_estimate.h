// The one cheap token estimate for every text that travels with an AI request.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlune::profile {

// 0 for a text that is empty after trimming; otherwise the larger of the
// characters divided by 4 and the words times 4/3, both rounded up.
std::uint64_t estimate_tokens(std::string_view text);

}  // namespace parlune::profile
