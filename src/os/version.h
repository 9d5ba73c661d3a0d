// The operating system's version for the start-up gate.
#pragma once

#include <cstdint>

#include "platform/os_version.h"

namespace parlune::os {

inline constexpr std::uint32_t kMinimumBuild = 19041;

// (major, minor, build); all three 0, with an error line, when the call fails.
platform::OsVersion windows_version(platform::OsVersionSource& source);

}  // namespace parlune::os
