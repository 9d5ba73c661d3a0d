// Pretty JSON output for people reading a report: each member on its own
// line, two spaces of indent per level, ": " after keys, "[]" and "{}" for
// empty containers, keys in insertion order. Strings and floats as the compact
// writer has them (shortest round-trip floats keep a ".0").
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace parlune::json {

std::string write_pretty(const nlohmann::ordered_json& value);

}  // namespace parlune::json
