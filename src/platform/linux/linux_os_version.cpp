#include "platform/linux/linux_os_version.h"

#include <cstdlib>
#include <string>

namespace parlune::platform::linux_desktop {

Result<OsVersion, long> LinuxOsVersion::os_version() {
  OsVersion version{10, 0, 19041};
#ifdef PARLUNE_TESTING
  if (const char* build = std::getenv("PARLUNE_TEST_OS_BUILD"); build != nullptr && *build != '\0') {
    version.build = static_cast<std::uint32_t>(std::strtoul(build, nullptr, 10));
  }
#endif
  return version;
}

}  // namespace parlune::platform::linux_desktop
