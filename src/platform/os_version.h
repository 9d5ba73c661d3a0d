// The operating system's version, as the start-up gate reads it.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace parlune::platform {

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  bool operator==(const OsVersion&) const = default;
};

class OsVersionSource {
 public:
  virtual ~OsVersionSource() = default;
  // The system's status code when the version call fails.
  virtual Result<OsVersion, long> os_version() = 0;
};

}  // namespace parlune::platform
