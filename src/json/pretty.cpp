/*
 * Renders an ordered JSON value as indented text by recursion, all of it appended to one output
 * string. Containers are laid out here, while scalars and keys go through the compact writer, so
 * both outputs spell them alike.
 */
#include "json/pretty.h"

#include "json/writer.h"

namespace parlune::json {
namespace {

void indent(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(2 * depth, ' ');
}

// `depth` is the level of the line the value starts on. Elements go one level deeper and the
// closing bracket returns to `depth`: {"a":[1]} puts "a" after two spaces, 1 after four and ]
// after two.
void append_value(std::string& out, const nlohmann::ordered_json& value, std::size_t depth) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        indent(out, depth + 1);
        append_value(out, element, depth + 1);
      }
      indent(out, depth);
      out += ']';
      return;
    }
    case value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, element] : value.items()) {
        if (!first) out += ',';
        first = false;
        indent(out, depth + 1);
        append_string(out, key);
        out += ": ";
        append_value(out, element, depth + 1);
      }
      indent(out, depth);
      out += '}';
      return;
    }
    default: out += write(value);  // scalars as the compact writer has them
  }
}

}  // namespace

std::string write_pretty(const nlohmann::ordered_json& value) {
  std::string out;
  append_value(out, value, 0);
  return out;
}

}  // namespace parlune::json
