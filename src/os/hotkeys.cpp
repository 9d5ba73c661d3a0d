/*
 * Reads, registers and changes the global shortcuts, keeping three places in step: the platform's
 * registrations, the stored list and the live map. hotkeys_set works on a copy of the map and
 * replaces the live one only after the new shortcut is registered and any storage present has
 * accepted the list. hotkeys_get and hotkeys_set hold the bindings lock to their end, so changes
 * run one at a time. A shortcut the platform refuses is reported as a conflict inside a normal
 * result, not as an error.
 */
#include "os/hotkeys.h"

#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "db/repo.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "os/hotkey_bindings.h"
#include "os/os_texts.h"
#include "os/shortcuts.h"
#include "records/codec.h"

namespace parlune::os {
namespace {

HotkeyConflict conflict(HotkeyAction action, std::string combo, std::string message) {
  return HotkeyConflict{action, std::move(combo), std::move(message), std::string(suggested_alternative(action))};
}

HotkeyUpdateResult result_of(std::vector<HotkeyConflict> conflicts, const HotkeyMap& map) {
  // Read before `conflicts` is moved from in the next line.
  const bool success = conflicts.empty();
  return HotkeyUpdateResult{success, std::move(conflicts), binding_list(map)};
}

}  // namespace

// Changes the map only on success and registers nothing; that is left to the caller.
Result<void, std::string> rebind_hotkey(HotkeyMap& map, HotkeyAction action, const std::string& combo) {
  auto wanted = parse_combo(combo);
  if (!wanted) return unexpected("invalid shortcut format: " + wanted.error());
  for (const auto& [other, other_combo] : map) {
    if (other == action) continue;
    auto held = parse_combo(other_combo);
    // Compares parsed shortcuts, so another spelling of the same keys is caught too. An entry that
    // does not parse holds no shortcut and blocks nothing.
    if (held && *held == *wanted) {
      return unexpected(std::string(texts::kShortcutTaken));
    }
  }
  map[action] = combo;
  spdlog::info("Rebound hotkey action action={} combo={}", records::variant_name(action), combo);
  return {};
}

// A binding that fails becomes a conflict and the loop goes on, so one bad entry does not cost the
// others their shortcuts. Each shortcut is unregistered first, with the result ignored, so that
// running this again does not clash with its own earlier registrations.
HotkeyUpdateResult register_hotkey_bindings(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map) {
  std::vector<HotkeyConflict> conflicts;
  for (const auto& [action, combo] : map) {
    auto shortcut = parse_combo(combo);
    if (!shortcut) {
      conflicts.push_back(conflict(action, combo, fmt::format(texts::kShortcutParseError, shortcut.error())));
      continue;
    }
    (void)shortcuts.unregister_shortcut(*shortcut);
    if (auto registered = shortcuts.register_shortcut(*shortcut); !registered) {
      spdlog::warn("Hotkey registration conflict action={} combo={} error={}", records::variant_name(action), combo,
                   registered.error());
      conflicts.push_back(conflict(action, combo, registered.error()));
    }
  }
  return result_of(std::move(conflicts), map);
}

// Only asks the platform and changes nothing. A combination that does not parse is listed as not
// registered.
HotkeyUpdateResult binding_status(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map) {
  std::vector<HotkeyConflict> conflicts;
  for (const auto& [action, combo] : map) {
    auto shortcut = parse_combo(combo);
    if (!shortcut || !shortcuts.is_registered(*shortcut)) {
      conflicts.push_back(conflict(action, combo, texts::kShortcutNotRegistered));
    }
  }
  return result_of(std::move(conflicts), map);
}

Result<HotkeyUpdateResult, lib::AppError> hotkeys_get(lib::AppHandle& app, app_session::AppSessionState& state) {
  auto bindings = state.bindings.lock();
  return binding_status(app.desktop().shortcuts, *bindings);
}

Result<HotkeyUpdateResult, lib::AppError> hotkeys_set(lib::AppHandle& app, app_session::AppSessionState& state,
                                                      HotkeyAction action, const std::string& combo) {
  auto& shortcuts = app.desktop().shortcuts;
  auto live = state.bindings.lock();
  // Edited in place of the live map, so that each early return below leaves the live combinations
  // as they were.
  HotkeyMap copy = *live;
  if (auto rebound = rebind_hotkey(copy, action, combo); !rebound) {
    return unexpected(lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict", rebound.error()));
  }
  auto wanted = parse_combo(combo);
  if (!wanted) {
    return unexpected(lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict",
                                          "invalid shortcut format: " + wanted.error()));
  }
  // A blank current combination (an action left unbound at start) has no old shortcut.
  std::optional<platform::Shortcut> old;
  // operator[] adds a blank entry if the map lacks the action, which then counts as unbound. The
  // reference points into the live map and must not be used after that is replaced.
  const std::string& current = (*live)[action];
  if (!current.empty()) {
    auto parsed = parse_combo(current);
    if (!parsed) {
      return unexpected(lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict",
                                            "invalid shortcut format: " + parsed.error()));
    }
    old = *parsed;
  }
  // The same keys, perhaps spelled differently: registering them again would clash with the
  // action's own registration. Nothing is stored or announced.
  if (old && *old == *wanted) return binding_status(shortcuts, *live);

  // The new shortcut is registered while the old one is still held, so a refusal leaves the old
  // one working.
  if (auto registered = shortcuts.register_shortcut(*wanted); !registered) {
    return result_of({conflict(action, combo, registered.error())}, *live);
  }
  const std::string stored = records::to_json_text(binding_list(copy));
  // Without a repository the change is not stored but still takes effect in the live map. If
  // saving fails, the new shortcut is given back, and the old one and the live map have not been
  // touched.
  if (auto repo = app.states().find<db::DbRepo>()) {
    if (auto saved = db::set_setting(*repo, std::string(kHotkeyBindingsKey), stored); !saved) {
      (void)shortcuts.unregister_shortcut(*wanted);
      return unexpected(lib::map_storage_error(saved.error()));
    }
  }
  // Released only now, when no later step can fail and need it back.
  if (old) (void)shortcuts.unregister_shortcut(*old);
  *live = std::move(copy);
  (void)app.emit("hotkeys-changed", nullptr);
  return binding_status(shortcuts, *live);
}

}  // namespace parlune::os
