// The message a later start sends the running instance over its socket: JSON
// {"cwd": folder}. Any process of the user can send anything, so reading never
// fails and never throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace parlune::platform::linux_desktop {

// The folder need not be UTF-8: bytes that are not become U+FFFD.
std::string second_launch_message(const std::filesystem::path& working_folder);

// Fields of the wrong type, or a text that is not an object, are left empty.
SecondLaunch read_second_launch(std::string_view message);

}  // namespace parlune::platform::linux_desktop
