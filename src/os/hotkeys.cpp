#include "os/hotkeys.h"

#include <array>
#include <set>
#include <utility>

#include <spdlog/spdlog.h>

#include "db/repo.h"
#include "db/settings.h"
#include "json/strict.h"
#include "lib/error_conversions.h"
#include "os/shortcuts.h"
#include "records/codec.h"

namespace parlune::os {
namespace {

struct ActionCombos {
  std::string_view default_combo;
  std::string_view suggested;
};

constexpr std::array<ActionCombos, 17> kCombos{{
    {"Ctrl+Alt+Space", "Ctrl+Shift+Space"},
    {"Ctrl+Alt+S", "Ctrl+Shift+S"},
    {"Ctrl+Alt+X", "Ctrl+Shift+X"},
    {"Ctrl+Alt+R", "Ctrl+Shift+R"},
    {"Ctrl+Alt+Shift+G", "Ctrl+Shift+G"},
    {"Ctrl+Alt+I", "Ctrl+Shift+I"},
    {"Ctrl+Alt+H", "Ctrl+Shift+H"},
    {"Ctrl+Alt+PageUp", "Ctrl+Shift+PageUp"},
    {"Ctrl+Alt+PageDown", "Ctrl+Shift+PageDown"},
    {"Ctrl+Alt+Shift+Up", "Alt+Shift+Up"},
    {"Ctrl+Alt+Shift+Down", "Alt+Shift+Down"},
    {"Ctrl+Alt+Shift+Left", "Alt+Shift+Left"},
    {"Ctrl+Alt+Shift+Right", "Alt+Shift+Right"},
    {"Ctrl+Alt+]", "Ctrl+Shift+]"},
    {"Ctrl+Alt+[", "Ctrl+Shift+["},
    {"Ctrl+Alt+=", "Ctrl+Shift+="},
    {"Ctrl+Alt+-", "Ctrl+Shift+-"},
}};

constexpr std::string_view kLegacyGhostCombo = "Ctrl+Alt+G";

std::string_view action_name(HotkeyAction action) { return records::variant_name(action); }

HotkeyConflict conflict(HotkeyAction action, std::string combo, std::string message) {
  return HotkeyConflict{action, std::move(combo), std::move(message), std::string(suggested_alternative(action))};
}

HotkeyUpdateResult result_of(std::vector<HotkeyConflict> conflicts, const HotkeyMap& map) {
  const bool success = conflicts.empty();
  return HotkeyUpdateResult{success, std::move(conflicts), binding_list(map)};
}

// Shortcuts compare by modifiers and key, whatever their spelling.
std::string shortcut_key(const platform::Shortcut& shortcut) {
  return std::to_string(shortcut.modifiers) + "+" + shortcut.key;
}

}  // namespace

std::string_view default_combo(HotkeyAction action) { return kCombos[static_cast<std::size_t>(action)].default_combo; }

std::string_view suggested_alternative(HotkeyAction action) {
  return kCombos[static_cast<std::size_t>(action)].suggested;
}

HotkeyMap default_hotkey_bindings() {
  HotkeyMap map;
  for (std::size_t i = 0; i < kCombos.size(); ++i) {
    map.emplace(static_cast<HotkeyAction>(i), std::string(kCombos[i].default_combo));
  }
  return map;
}

std::vector<HotkeyBinding> binding_list(const HotkeyMap& map) {
  std::vector<HotkeyBinding> list;
  for (const auto& [action, combo] : map) list.push_back(HotkeyBinding{action, combo, std::string(default_combo(action))});
  return list;
}

Result<void, std::string> rebind_hotkey(HotkeyMap& map, HotkeyAction action, const std::string& combo) {
  auto wanted = parse_combo(combo);
  if (!wanted) return unexpected("invalid shortcut format: " + wanted.error());
  for (const auto& [other, other_combo] : map) {
    if (other == action) continue;
    auto held = parse_combo(other_combo);
    if (held && *held == *wanted) {
      return unexpected(std::string("failed to register shortcut: Combination is already assigned to another action"));
    }
  }
  map[action] = combo;
  spdlog::info("Rebound hotkey action action={} combo={}", action_name(action), combo);
  return {};
}

HotkeyUpdateResult register_hotkey_bindings(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map) {
  std::vector<HotkeyConflict> conflicts;
  for (const auto& [action, combo] : map) {
    auto shortcut = parse_combo(combo);
    if (!shortcut) {
      conflicts.push_back(conflict(action, combo, "Parse error: " + shortcut.error()));
      continue;
    }
    (void)shortcuts.unregister_shortcut(*shortcut);
    if (auto registered = shortcuts.register_shortcut(*shortcut); !registered) {
      spdlog::warn("Hotkey registration conflict action={} combo={} error={}", action_name(action), combo,
                   registered.error());
      conflicts.push_back(conflict(action, combo, registered.error()));
    }
  }
  return result_of(std::move(conflicts), map);
}

HotkeyUpdateResult binding_status(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map) {
  std::vector<HotkeyConflict> conflicts;
  for (const auto& [action, combo] : map) {
    auto shortcut = parse_combo(combo);
    if (!shortcut || !shortcuts.is_registered(*shortcut)) {
      conflicts.push_back(conflict(action, combo, "Shortcut is not registered"));
    }
  }
  return result_of(std::move(conflicts), map);
}

Result<HotkeyUpdateResult, lib::AppError> hotkeys_get(lib::AppHandle& app, ipc::AppSessionState& state) {
  auto bindings = state.bindings.lock();
  return binding_status(app.desktop().shortcuts, *bindings);
}

Result<HotkeyUpdateResult, lib::AppError> hotkeys_set(lib::AppHandle& app, ipc::AppSessionState& state,
                                                      HotkeyAction action, const std::string& combo) {
  auto& shortcuts = app.desktop().shortcuts;
  auto live = state.bindings.lock();
  HotkeyMap copy = *live;
  if (auto rebound = rebind_hotkey(copy, action, combo); !rebound) {
    return unexpected(lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict", rebound.error()));
  }
  auto wanted = parse_combo(combo);
  if (!wanted) {
    return unexpected(lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict", "invalid shortcut format: " + wanted.error()));
  }
  // A blank current combination (an action left unbound at start) has no old shortcut.
  std::optional<platform::Shortcut> old;
  const std::string& current = (*live)[action];
  if (!current.empty()) {
    auto parsed = parse_combo(current);
    if (!parsed) {
      return unexpected(
          lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict", "invalid shortcut format: " + parsed.error()));
    }
    old = *parsed;
  }
  if (old && *old == *wanted) return binding_status(shortcuts, *live);

  if (auto registered = shortcuts.register_shortcut(*wanted); !registered) {
    return result_of({conflict(action, combo, registered.error())}, *live);
  }
  const std::string stored = records::to_json_text(binding_list(copy));
  if (auto repo = app.states().find<db::DbRepo>()) {
    if (auto saved = db::set_setting(*repo, std::string(kHotkeyBindingsKey), stored); !saved) {
      (void)shortcuts.unregister_shortcut(*wanted);
      return unexpected(lib::map_storage_error(saved.error()));
    }
  }
  if (old) (void)shortcuts.unregister_shortcut(*old);
  *live = std::move(copy);
  (void)app.emit("hotkeys-changed", nullptr);
  return binding_status(shortcuts, *live);
}

LoadedBindings load_stored_bindings(const std::optional<std::string>& stored) {
  LoadedBindings loaded{default_hotkey_bindings(), false};
  if (!stored) return loaded;

  auto list = json::parse_strict(*stored);
  if (!list || !list->is_array()) {
    spdlog::warn("Stored hotkey bindings could not be read; using the default bindings");
    loaded.write_back = true;
    return loaded;
  }

  // The first entry of each action counts; anything unusable is dropped.
  std::map<HotkeyAction, std::string> chosen;
  for (const auto& entry : *list) {
    auto binding = records::from_value<HotkeyBinding>(entry);
    if (!binding) {
      spdlog::warn("Ignored a stored hotkey binding that could not be read: {}", binding.error().message);
      loaded.write_back = true;
      continue;
    }
    if (chosen.contains(binding->action)) {
      spdlog::warn("Ignored a repeated stored hotkey binding action={}", action_name(binding->action));
      loaded.write_back = true;
      continue;
    }
    std::string combo = binding->combo;
    if (binding->action == HotkeyAction::toggleGhost && combo == kLegacyGhostCombo) {
      combo = std::string(default_combo(HotkeyAction::toggleGhost));
      loaded.write_back = true;
    }
    if (!combo.empty() && !parse_combo(combo)) {
      spdlog::warn("Stored hotkey binding does not parse; using the default action={} combo={}",
                   action_name(binding->action), combo);
      loaded.write_back = true;
      continue;
    }
    chosen.emplace(binding->action, std::move(combo));
  }

  // Stored choices claim their shortcuts first, in action order; every other
  // action then takes its default, or stays unbound when that is taken.
  std::set<std::string> taken;
  auto claim = [&](const std::string& combo) {
    return combo.empty() || taken.insert(shortcut_key(*parse_combo(combo))).second;
  };
  std::set<HotkeyAction> settled;
  for (const auto& [action, combo] : chosen) {
    if (claim(combo)) {
      loaded.map[action] = combo;
      settled.insert(action);
      continue;
    }
    spdlog::warn("Stored hotkey binding repeats another action's shortcut; using the default action={} combo={}",
                 action_name(action), combo);
    loaded.write_back = true;
  }
  for (auto& [action, combo] : loaded.map) {
    if (settled.contains(action)) continue;
    combo = std::string(default_combo(action));
    if (claim(combo)) continue;
    spdlog::warn("Default shortcut is held by another action; left unbound action={}", action_name(action));
    combo.clear();
    loaded.write_back = true;
  }
  return loaded;
}

}  // namespace parlune::os
