// Where the settings page's guided tour stands, shared by every window: the
// tour shown (none when closed), its current step, the skipped steps, and a
// revision that makes concurrent saves safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::guide {

struct GuideProgress {
  std::optional<std::string> tourId;   // 1 to 48 of "a"-"z" and "-" when present
  std::uint32_t cursor = 0;            // 0 to 39
  std::vector<std::uint32_t> skipped;  // at most 40 entries, each 0 to 39
  std::uint32_t revision = 0;          // raised by the core on every accepted change

  bool operator==(const GuideProgress&) const = default;
};
PARLUNE_RECORD(GuideProgress, tourId, cursor, skipped, revision)
constexpr records::Rules json_rules(const GuideProgress*) { return {.defaulted = {"tourId"}}; }

}  // namespace parlune::guide
