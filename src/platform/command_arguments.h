// The arguments of a command call as a page or a test client sends them: one
// JSON object, bounded in size and nesting, read alike by every transport.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace parlune::platform {

inline constexpr std::size_t kMaxArgumentsBytes = 8 * 1024 * 1024;

enum class PageJsonError { TooLarge, TooDeep, NotJson };

// Any JSON text from a page, within kMaxArgumentsBytes and the strict reader's
// nesting limit; a repeated key keeps its last value.
Result<nlohmann::json, PageJsonError> parse_page_json(std::string_view text);

// The object, or the rejection text for the page.
Result<nlohmann::json, std::string> parse_command_arguments(std::string_view command, std::string_view text);

}  // namespace parlune::platform
