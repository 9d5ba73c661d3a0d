// The arguments of a command call as a page or a test client sends them: one
// JSON object, bounded in size and nesting, read alike by every transport.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace parlune::lib {

inline constexpr std::size_t kMaxArgumentsBytes = 8 * 1024 * 1024;

// The object, or the rejection text for the page; a repeated key keeps its last value.
Result<nlohmann::json, std::string> parse_command_arguments(std::string_view command, std::string_view text);

}  // namespace parlune::lib
