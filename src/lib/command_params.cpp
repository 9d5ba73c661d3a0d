/*
 * Words the rejections for arguments that cannot be taken and opens the streaming channel a
 * handler asks for.
 */
#include "lib/command_params.h"

namespace parlune::lib {

// The reader's error may itself name the command and key: for command "run" and a missing key
// "out" the text is "invalid args `out` for command `run`: command run missing required key out".
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reader_error) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reader_error);
}

std::string missing_key_error(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

namespace detail {

// A missing key is reported ahead of a transport without channels. The reference is handed to the
// opener unchecked, null included, and the opener's own error is wrapped with the command and key.
Result<platform::PageChannel, std::string> take(const params::Channel& p, const CommandContext& c) {
  const auto it = c.arguments.find(p.key);
  if (it == c.arguments.end()) {
    return unexpected(argument_rejection(c.command, p.key, missing_key_error(c.command, p.key)));
  }
  if (c.channels == nullptr) {
    return unexpected(argument_rejection(c.command, p.key, "expected a channel reference"));
  }
  auto opened = c.channels->open(*it);
  if (!opened) return unexpected(argument_rejection(c.command, p.key, opened.error()));
  return std::move(*opened);
}

}  // namespace detail
}  // namespace parlune::lib
