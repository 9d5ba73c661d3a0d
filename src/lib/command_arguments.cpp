/*
 * Reads a command's argument text into a JSON object or a rejection that names the command. The
 * limits on size and nesting are checked apart from the syntax, so each has its own message.
 */
#include "lib/command_arguments.h"

#include "json/strict.h"

namespace parlune::lib {

Result<nlohmann::json, std::string> parse_command_arguments(std::string_view command, std::string_view text) {
  const std::string prefix = "invalid args for command `" + std::string(command) + "`: ";
  // Checked before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxArgumentsBytes) {
    return unexpected(prefix + "larger than " + std::to_string(kMaxArgumentsBytes) + " bytes");
  }
  bool too_deep = false;
  auto arguments = nlohmann::json::parse(
      text,
      [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
          // The outermost container is reported at depth 0, so exactly kMaxDepth levels pass and
          // the next one sets the flag. Once set it stays set, and everything after it is
          // discarded.
          too_deep = too_deep || static_cast<std::size_t>(depth) >= json::kMaxDepth;
        }
        return !too_deep;
      },
      false);
  // Tested before the object check, because discarded values could otherwise be reported as a
  // wrong type.
  if (too_deep) return unexpected(prefix + "nested deeper than " + std::to_string(json::kMaxDepth) + " levels");
  // With exceptions turned off, malformed text yields a discarded value, which is no object either
  // and so gets this same message.
  if (!arguments.is_object()) return unexpected(prefix + "expected an object");
  return arguments;
}

}  // namespace parlune::lib
