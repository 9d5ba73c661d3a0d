// The version the start-up gate reads on Linux. The gate guards a Windows
// facility this platform does not have: the system names itself instead, and
// the version is the lowest build that passes. Test builds may name a build in
// PARLUNE_TEST_OS_BUILD, which puts the gate to work as on Windows.
#pragma once

#include "platform/os_version.h"

namespace parlune::platform::linux_desktop {

class LinuxOsVersion final : public OsVersionSource {
 public:
  Result<OsVersion, long> os_version() override;
  std::optional<std::string> other_system() override;
};

}  // namespace parlune::platform::linux_desktop
