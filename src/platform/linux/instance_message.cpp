/*
 * Writes and reads the JSON a second start passes to the running instance. Reading begins with an
 * empty SecondLaunch and fills in just the fields that have the expected type.
 */
#include "platform/linux/instance_message.h"

#include <nlohmann/json.hpp>

namespace parlune::platform::linux_desktop {

std::string second_launch_message(const std::filesystem::path& working_folder) {
  const nlohmann::json message{{"cwd", working_folder.string()}};
  // The default error handler would throw on a folder name that is not UTF-8.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SecondLaunch read_second_launch(std::string_view text) {
  SecondLaunch launch;
  // With exceptions off, bad JSON gives a discarded value, which is not an object either.
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return launch;
  if (const auto arguments = message.find("arguments"); arguments != message.end() && arguments->is_array()) {
    for (const auto& argument : *arguments) {
      if (argument.is_string()) launch.arguments.push_back(argument.get<std::string>());
    }
  }
  if (const auto cwd = message.find("cwd"); cwd != message.end() && cwd->is_string()) {
    launch.working_folder = cwd->get<std::string>();
  }
  return launch;
}

}  // namespace parlune::platform::linux_desktop
