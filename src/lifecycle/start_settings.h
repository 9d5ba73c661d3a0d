// The stored values the start reads, and what they decode to. Stored values
// never stop the start: one that is absent or cannot be read (a BLOB, a failed
// query) arrives as nullopt, and it and an undecodable one take the default.
#pragma once

#include <optional>
#include <string>

#include "os/hotkey_bindings.h"
#include "os/window_mode_record.h"

namespace parlune::lifecycle {

struct StoredStartValues {
  std::optional<std::string> hotkey_bindings;
  std::optional<std::string> assistant_config;
  std::optional<std::string> window_stealth;
  std::optional<std::string> main_window_stealth;
  std::optional<std::string> window_bg_opacity;
};

struct StartSettings {
  os::LoadedBindings bindings;
  bool overlay_stealth = false;
  bool main_window_stealth = false;
  float opacity = os::kDefaultOpacity;
};

StartSettings decode_start_settings(const StoredStartValues& stored);

// The stored capture-protection flag: on exactly for "true"; absent, on when an
// assistant configuration is stored.
bool stored_stealth(const std::optional<std::string>& stored, bool assistant_config_present);
// The stored opacity: 0.88 when absent or not a finite number, else clamped to 0.4 .. 0.95.
float stored_opacity(const std::optional<std::string>& stored);

}  // namespace parlune::lifecycle
