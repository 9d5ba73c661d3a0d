// An in-memory settings store for tests of features that keep a value under a
// settings key; it can be told to fail reads or writes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::testing {

struct SettingsMapError {
  std::string message;
};

class SettingsMap {
 public:
  Result<std::optional<std::string>, SettingsMapError> get_setting(std::string_view key) {
    if (fail_reads) return unexpected(SettingsMapError{"read failed"});
    const auto found = values.find(std::string(key));
    if (found == values.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }

  Result<void, SettingsMapError> set_setting(std::string_view key, std::string_view value) {
    if (fail_writes) return unexpected(SettingsMapError{"write failed"});
    values[std::string(key)] = std::string(value);
    return {};
  }

  std::map<std::string, std::string> values;
  bool fail_reads = false;
  bool fail_writes = false;
};

}  // namespace parlune::testing
