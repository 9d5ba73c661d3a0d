/*
 * Decodes the strings read from storage into typed start settings, field by field, so one
 * unreadable value leaves the other fields as stored.
 */
#include "lifecycle/start_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace parlune::lifecycle {

StartSettings decode_start_settings(const StoredStartValues& stored) {
  // Only the presence of the configuration counts here; its text is not read.
  const bool configured = stored.assistant_config.has_value();
  return StartSettings{
      .bindings = os::load_stored_bindings(stored.hotkey_bindings),
      .overlay_stealth = stored_stealth(stored.window_stealth, configured),
      .main_window_stealth = stored_stealth(stored.main_window_stealth, configured),
      .opacity = stored_opacity(stored.window_bg_opacity),
  };
}

bool stored_stealth(const std::optional<std::string>& stored, bool assistant_config_present) {
  // A stored "false", "TRUE" or "1" gives off even with an assistant configured; the fallback
  // serves only an absent value.
  return stored ? *stored == "true" : assistant_config_present;
}

float stored_opacity(const std::optional<std::string>& stored) {
  if (!stored) return os::kDefaultOpacity;
  float value = 0;
  const auto* end = stored->data() + stored->size();
  const auto [at, error] = std::from_chars(stored->data(), end, value);
  // from_chars stops at the first character it cannot use, so "0.5x" fails the end check, while
  // "nan" parses and would pass through clamp unchanged.
  if (error != std::errc() || at != end || !std::isfinite(value)) return os::kDefaultOpacity;
  return std::clamp(value, os::kMinOpacity, os::kMaxOpacity);
}

}  // namespace parlune::lifecycle
