/*
 * Answers the start-up gate with a fixed version and describes the running system by distribution
 * and kernel. A build named by the test variable changes both answers: it replaces the build
 * number and withholds the description.
 */
#include "platform/linux/linux_os_version.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace parlune::platform::linux_desktop {
namespace {

const char* test_build() {
#ifdef PARLUNE_TESTING
  const char* build = std::getenv("PARLUNE_TEST_OS_BUILD");
  // An empty variable counts as unset.
  if (build != nullptr && *build != '\0') return build;
#endif
  return nullptr;
}

// PRETTY_NAME of os-release(5), its quotes removed.
std::string distribution_name() {
  std::ifstream file("/etc/os-release");
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    std::string value = line.substr(12);
    // The size check keeps a lone quote from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "Linux";
}

}  // namespace

Result<OsVersion, long> LinuxOsVersion::os_version() {
  OsVersion version{10, 0, 19041};
  // "22000" becomes 22000; text without leading digits becomes 0.
  if (const char* build = test_build()) version.build = static_cast<std::uint32_t>(std::strtoul(build, nullptr, 10));
  return version;
}

std::optional<std::string> LinuxOsVersion::other_system() {
  if (test_build() != nullptr) return std::nullopt;
  std::string name = distribution_name();
  utsname system{};
  // If uname fails, the distribution name stands alone.
  if (uname(&system) == 0) name += std::string(", ") + system.sysname + " " + system.release;
  return name;
}

}  // namespace parlune::platform::linux_desktop
