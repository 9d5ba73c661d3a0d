// The outcome of the capture-protection check.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::os {

struct StealthTestResult {
  bool passed = false;
  std::string details;

  bool operator==(const StealthTestResult&) const = default;
};
PARLUNE_RECORD(StealthTestResult, passed, details)

}  // namespace parlune::os
