// The language the installer chose and the installation marker, both read from
// `installer-locale.txt` in the folder of the running executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/command_registry.h"

namespace parlune::lifecycle {

inline constexpr std::string_view kInstallerLocaleFile = "installer-locale.txt";

// The folder of the running executable, resolved anew at each call; absent when
// it cannot be found.
std::optional<std::filesystem::path> running_executable_folder();

// "id-ID" when the file holds exactly that (white space around it ignored);
// "en-US" for anything else, no folder, or no readable file.
std::string read_installer_locale_file(const std::optional<std::filesystem::path>& folder);

// The file's last-write time as decimal nanoseconds since 1970, counted in the
// installer's 100-ns units; empty when there is no file or its time is before 1970.
std::string read_installation_marker(const std::optional<std::filesystem::path>& folder);

// The marker of a last-write time given as nanoseconds since 1970.
std::string installation_marker_of(std::int64_t unix_nanos);

// The installation locale read on the pool for blocking work; "en-US" when that
// work fails. Never fails.
std::string read_installation_locale(const std::optional<std::filesystem::path>& folder);

// `installation_locale` and `installation_marker`: no arguments, never an error.
void register_installation_commands(lib::CommandRegistry& commands);

}  // namespace parlune::lifecycle
