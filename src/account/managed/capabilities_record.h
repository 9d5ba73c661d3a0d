// The managed service's feature switches, the answer of /v1/config.
#pragma once

#include "records/record.h"

namespace parlune::account {

// Managed AI may be used only while authEnabled and aiEnabled are both true.
struct Capabilities {
  bool authEnabled = false;
  bool aiEnabled = false;
  bool visionEnabled = false;
  bool researchEnabled = false;

  bool operator==(const Capabilities&) const = default;
};
PARLUNE_RECORD(Capabilities, authEnabled, aiEnabled, visionEnabled, researchEnabled)
constexpr records::Rules json_rules(const Capabilities*) { return {.defaulted = {"visionEnabled", "researchEnabled"}}; }

}  // namespace parlune::account
