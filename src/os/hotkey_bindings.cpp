/*
 * Holds each action's default and suggested combination and turns the stored JSON text into a
 * complete map with an entry for every action. load_stored_bindings begins with the defaults,
 * gathers the usable stored entries, then settles clashes in two passes, stored choices before
 * defaults. Lookups go by the enum's numeric value, so the table and HotkeyAction have to stay in
 * step.
 */
#include "os/hotkey_bindings.h"

#include <array>
#include <set>
#include <utility>

#include <spdlog/spdlog.h>

#include "json/strict.h"
#include "os/shortcuts.h"
#include "records/codec.h"

namespace parlune::os {
namespace {

struct ActionCombos {
  std::string_view default_combo;
  std::string_view suggested;
};

// Row i belongs to the HotkeyAction of value i: row 4 is toggleGhost. An action added or moved in
// the enum needs the same change here.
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

// Shortcuts compare by modifiers and key, whatever their spelling.
std::string shortcut_key(const platform::Shortcut& shortcut) {
  // The modifiers come first as a number, so the first "+" always ends them and two different
  // shortcuts cannot share a text, even when the key has a "+" in it.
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
  for (const auto& [action, combo] : map)
    list.push_back(HotkeyBinding{action, combo, std::string(default_combo(action))});
  return list;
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
    // Dropped entries never reach `chosen`, so an unparsable entry does not block a later good one
    // for the same action.
    if (chosen.contains(binding->action)) {
      spdlog::warn("Ignored a repeated stored hotkey binding action={}", records::variant_name(binding->action));
      loaded.write_back = true;
      continue;
    }
    std::string combo = binding->combo;
    // Only toggleGhost with exactly this text is moved to the default; another action may keep the
    // combination.
    if (binding->action == HotkeyAction::toggleGhost && combo == kLegacyGhostCombo) {
      combo = std::string(default_combo(HotkeyAction::toggleGhost));
      loaded.write_back = true;
    }
    // An empty combination is valid here and means the action is unbound.
    if (!combo.empty() && !parse_combo(combo)) {
      spdlog::warn("Stored hotkey binding does not parse; using the default action={} combo={}",
                   records::variant_name(binding->action), combo);
      loaded.write_back = true;
      continue;
    }
    chosen.emplace(binding->action, std::move(combo));
  }

  // Stored choices claim their shortcuts first, in action order; every other
  // action then takes its default, or stays unbound when that is taken.
  std::set<std::string> taken;
  // Blank claims nothing, so several actions may be unbound. Other text is dereferenced unchecked
  // and must parse: stored combinations were tested above, and the defaults in kCombos have to.
  auto claim = [&](const std::string& combo) {
    return combo.empty() || taken.insert(shortcut_key(*parse_combo(combo))).second;
  };
  std::set<HotkeyAction> settled;
  // If screenSolve and regenerate both store Ctrl+Alt+S, screenSolve comes first in the enum and
  // keeps it; regenerate is left unsettled and tries its default Ctrl+Alt+R in the next loop.
  for (const auto& [action, combo] : chosen) {
    if (claim(combo)) {
      loaded.map[action] = combo;
      settled.insert(action);
      continue;
    }
    spdlog::warn("Stored hotkey binding repeats another action's shortcut; using the default action={} combo={}",
                 records::variant_name(action), combo);
    loaded.write_back = true;
  }
  // Runs after all stored choices are in. If forceAnswer has stored Ctrl+Alt+S and screenSolve has
  // no entry, screenSolve finds its default taken and ends up blank.
  for (auto& [action, combo] : loaded.map) {
    if (settled.contains(action)) continue;
    combo = std::string(default_combo(action));
    if (claim(combo)) continue;
    spdlog::warn("Default shortcut is held by another action; left unbound action={}", records::variant_name(action));
    combo.clear();
    loaded.write_back = true;
  }
  return loaded;
}

}  // namespace parlune::os
