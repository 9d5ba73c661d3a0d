/*
 * Parses JSON text from a page under a size and a nesting limit, then narrows it to a command's
 * argument object, turning each failure into a rejection text that names the command.
 */
#include "platform/command_arguments.h"

#include "json/strict.h"

namespace parlune::platform {

Result<nlohmann::json, PageJsonError> parse_page_json(std::string_view text) {
  if (text.size() > kMaxArgumentsBytes) return unexpected(PageJsonError::TooLarge);
  bool too_deep = false;
  auto parsed = nlohmann::json::parse(
      text,
      [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start ||
            event == nlohmann::json::parse_event_t::array_start) {
          // The parser counts enclosing containers, so the outermost has depth 0: kMaxDepth nested
          // levels pass and one more sets the flag, which then stays set.
          too_deep = too_deep || static_cast<std::size_t>(depth) >= json::kMaxDepth;
        }
        return !too_deep;
      },
      false);
  // Tested before is_discarded, since refused values are discarded too and would be reported as
  // NotJson.
  if (too_deep) return unexpected(PageJsonError::TooDeep);
  if (parsed.is_discarded()) return unexpected(PageJsonError::NotJson);
  return parsed;
}

Result<nlohmann::json, std::string> parse_command_arguments(std::string_view command, std::string_view text) {
  const std::string prefix = "invalid args for command `" + std::string(command) + "`: ";
  auto arguments = parse_page_json(text);
  if (!arguments && arguments.error() == PageJsonError::TooLarge) {
    return unexpected(prefix + "larger than " + std::to_string(kMaxArgumentsBytes) + " bytes");
  }
  if (!arguments && arguments.error() == PageJsonError::TooDeep) {
    return unexpected(prefix + "nested deeper than " + std::to_string(json::kMaxDepth) + " levels");
  }
  // Malformed text and valid non-objects such as [1] share this rejection.
  if (!arguments || !arguments->is_object()) return unexpected(prefix + "expected an object");
  return std::move(*arguments);
}

}  // namespace parlune::platform
