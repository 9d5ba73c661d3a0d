// Arbitrary stored values for the settings the start reads. Nothing may throw;
// every action ends with a shortcut that parses (or none), no two share one,
// the opacity stays in range, and a list written back reads back unchanged,
// so a repaired list is not repaired again at every start.
//
// Input: one byte whose low five bits say which values are stored, then the
// values separated by 0x1e, in the order of StoredStartValues.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/spdlog.h>

#include "lifecycle/start_settings.h"
#include "os/shortcuts.h"
#include "records/codec.h"

namespace {

using namespace parlune;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

lifecycle::StoredStartValues stored_values(std::string_view input) {
  std::array<std::optional<std::string>, 5> values;
  if (input.empty()) return {};
  const auto present = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto end = input.find('\x1e');
    if (present & (1u << i)) values[i] = std::string(input.substr(0, end));
    if (end == std::string_view::npos) {
      input = {};
    } else {
      input.remove_prefix(end + 1);
    }
  }
  return {values[0], values[1], values[2], values[3], values[4]};
}

void check_bindings(const os::HotkeyMap& map) {
  if (map.size() != os::default_hotkey_bindings().size()) fault("an action without a binding");
  std::set<std::pair<std::uint32_t, std::string>> taken;
  for (const auto& [action, combo] : map) {
    if (combo.empty()) continue;
    const auto shortcut = os::parse_combo(combo);
    if (!shortcut) fault("a binding that does not parse");
    if (!taken.emplace(shortcut->modifiers, shortcut->key).second) fault("two actions share a shortcut");
  }
}

}  // namespace

// Every fallback warns; a line per input would slow the run down to the log's pace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto stored = stored_values(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto settings = lifecycle::decode_start_settings(stored);

  check_bindings(settings.bindings.map);
  if (!std::isfinite(settings.opacity) || settings.opacity < os::kMinOpacity || settings.opacity > os::kMaxOpacity) {
    fault("an opacity out of range");
  }
  const bool configured = stored.assistant_config.has_value();
  if (settings.overlay_stealth != (stored.window_stealth ? *stored.window_stealth == "true" : configured)) {
    fault("the overlay's capture protection misread");
  }

  const auto written = records::to_json_text(os::binding_list(settings.bindings.map));
  const auto again = os::load_stored_bindings(written);
  if (again.write_back || again.map != settings.bindings.map) fault("a written-back list read back otherwise");
  return 0;
}
