// The version the start-up gate reads on Linux. The gate guards a Windows
// facility this platform does not have, so the answer is the lowest build that
// passes; test builds may name another build in PARLUNE_TEST_OS_BUILD.
#pragma once

#include "platform/os_version.h"

namespace parlune::platform::linux_desktop {

class LinuxOsVersion final : public OsVersionSource {
 public:
  Result<OsVersion, long> os_version() override;
};

}  // namespace parlune::platform::linux_desktop
