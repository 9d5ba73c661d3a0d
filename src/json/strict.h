// The one strict JSON reader for stored text, service bodies and AI replies:
// repeated keys and nesting deeper than kMaxDepth are refused, integers stay
// apart from floats, and no message ever quotes a string value of the input.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace parlune::json {

inline constexpr std::size_t kMaxDepth = 128;

// The reader's message, e.g. "duplicate field `x` at line 1 column 12".
struct ReadError {
  std::string message;
};

// One complete JSON text: a single value, optionally surrounded by whitespace.
Result<nlohmann::json, ReadError> parse_strict(std::string_view text);

// Where a value sits inside a parsed text, so that faults found after parsing
// can be reported with their line and column.
using PathStep = std::variant<std::string, std::size_t>;  // object key or array index

enum class Spot {
  value,  // a value: the end of a scalar, just after the opening bracket of a container
  key,    // the last step is a key: just after that key
  end,    // a container: just after its closing bracket
};

// Byte offset of `spot` of the value at `path` in `text` (a text that
// parse_strict accepted); the end of the text when the path is not there.
std::size_t locate(std::string_view text, std::span<const PathStep> path, Spot spot);

// " at line L column C" for a byte offset into `text`.
std::string position_suffix(std::string_view text, std::size_t offset);

}  // namespace parlune::json
