/*
 * Asks the given source for the system version, logging a failure and answering with a
 * default-constructed version.
 */
#include "os/version.h"

#include <spdlog/spdlog.h>

namespace parlune::os {

platform::OsVersion windows_version(platform::OsVersionSource& source) {
  auto version = source.os_version();
  if (version) return *version;
  spdlog::error("RtlGetVersion failed with status {}", version.error());
  return platform::OsVersion{};
}

}  // namespace parlune::os
