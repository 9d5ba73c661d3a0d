// The operating system's version, as the start-up gate reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
  // The system's own name and version when it is not Windows, e.g. "Debian
  // GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64": the Windows version gate
  // does not apply there.
  virtual std::optional<std::string> other_system() { return std::nullopt; }
};

}  // namespace parlune::platform
