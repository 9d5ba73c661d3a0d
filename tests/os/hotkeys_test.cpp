/*
 * Follows a key combination from text to a registered shortcut: parsing it, loading and repairing
 * the stored list, changing one action in a bindings map, and the hotkeys_set and hotkeys_get
 * commands above these. The first three are tested as plain calls on values. The command tests use
 * a set-up desktop, where the shortcut registry, the settings database, the session's bindings and
 * the event list each show one effect of a change, so a refused change can be checked for leaving
 * nothing behind.
 */
#include "os/hotkeys.h"
#include "os/hotkey_bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/settings.h"
#include "os/shortcuts.h"
#include "records/codec.h"
#include "support/desktop_fixture.h"

namespace parlune::os {
namespace {

using A = HotkeyAction;

// Writes an empty defaultCombo into each entry. The cases below that expect no write-back show
// that this alone does not make a stored list count as damaged.
std::string stored_list(std::vector<std::pair<std::string, std::string>> entries) {
  nlohmann::json list = nlohmann::json::array();
  for (auto& [action, combo] : entries) list.push_back({{"action", action}, {"combo", combo}, {"defaultCombo", ""}});
  return list.dump();
}

TEST(ParseCombo, SpellingsOfOneShortcutAreEqual) {
  EXPECT_EQ(*parse_combo("Ctrl+Alt+Space"), *parse_combo("ctrl+alt+space"));
  // The typed sign becomes a key name, so two shortcuts compare by modifiers and name, not by what
  // was typed.
  EXPECT_EQ(*parse_combo("Ctrl+Alt+]"), (platform::Shortcut{platform::kControl | platform::kAlt, "BracketRight"}));
  EXPECT_EQ(parse_combo("Ctrl+Alt+-")->key, "Minus");
  EXPECT_EQ(parse_combo("Alt+Shift+Up")->key, "ArrowUp");
  for (const char* bad : {"", "Ctrl+", "Ctrl+Alt", "Ctrl+Nope", "A+B", "Ctrl++"}) EXPECT_FALSE(parse_combo(bad)) << bad;
  for (const auto& [action, combo] : default_hotkey_bindings()) EXPECT_TRUE(parse_combo(combo)) << combo;
}

TEST(StoredBindings, AreRepairedNeverRefused) {
  const auto defaults = default_hotkey_bindings();
  // An empty combo stands for an action left without a shortcut. When forceAnswer is stored with
  // screenSolve's default Ctrl+Alt+S, the stored choice wins and screenSolve becomes "". In the
  // swapped pair both actions are stored, so neither loses its key and nothing is written back.
  const struct {
    const char* name;
    std::optional<std::string> stored;
    // Holds just the differences from the defaults; an empty map means the load must give the
    // defaults unchanged.
    std::map<A, std::string> expected_changes;
    // True when the loaded map no longer matches the stored text, so the repaired list has to be
    // saved. A missing list is not a repair.
    bool write_back;
  } cases[] = {
      {"nothing stored", std::nullopt, {}, false},
      {"not JSON", "{", {}, true},
      {"not a list", R"({"action":"forceAnswer"})", {}, true},
      {"old ghost combination", stored_list({{"toggleGhost", "Ctrl+Alt+G"}}), {}, true},
      {"ghost combination on another action",
       stored_list({{"scrollUp", "Ctrl+Alt+G"}}),
       {{A::scrollUp, "Ctrl+Alt+G"}},
       false},
      {"swapped pair",
       stored_list({{"forceAnswer", "Ctrl+Alt+S"}, {"screenSolve", "Ctrl+Alt+Q"}}),
       {{A::forceAnswer, "Ctrl+Alt+S"}, {A::screenSolve, "Ctrl+Alt+Q"}},
       false},
      {"default taken by a stored choice",
       stored_list({{"forceAnswer", "Ctrl+Alt+S"}}),
       {{A::forceAnswer, "Ctrl+Alt+S"}, {A::screenSolve, ""}},
       true},
      {"two stored choices on one shortcut",
       stored_list({{"scrollDown", "Ctrl+Alt+PageUp"}, {"scrollUp", "Ctrl+Alt+PageUp"}}),
       {{A::scrollUp, "Ctrl+Alt+PageUp"}},
       true},
      {"unknown action",
       stored_list({{"fly", "Ctrl+Alt+F"}, {"regenerate", "Ctrl+Alt+F"}}),
       {{A::regenerate, "Ctrl+Alt+F"}},
       true},
      {"unparsable combination", stored_list({{"regenerate", "Ctrl+Banana"}}), {}, true},
      {"repeated action",
       stored_list({{"regenerate", "Ctrl+Alt+F"}, {"regenerate", "Ctrl+Alt+J"}}),
       {{A::regenerate, "Ctrl+Alt+F"}},
       true},
      {"spelling kept", stored_list({{"forceAnswer", "ctrl+alt+space"}}), {{A::forceAnswer, "ctrl+alt+space"}}, false},
  };
  for (const auto& c : cases) {
    auto expected = defaults;
    for (const auto& [action, combo] : c.expected_changes) expected[action] = combo;
    const auto loaded = load_stored_bindings(c.stored);
    EXPECT_EQ(loaded.map, expected) << c.name;
    EXPECT_EQ(loaded.write_back, c.write_back) << c.name;
  }
}

TEST(Rebind, RefusesAShortcutAnotherActionHolds) {
  auto map = default_hotkey_bindings();
  EXPECT_EQ(rebind_hotkey(map, A::scrollUp, "Ctrl+Alt+PageDown").error(),
            "failed to register shortcut: Combination is already assigned to another action");
  EXPECT_EQ(rebind_hotkey(map, A::scrollUp, "Ctrl+Nope").error(),
            "invalid shortcut format: couldn't recognize \"Nope\" as a valid key");
  // Both refusals must leave the map untouched, since the caller goes on using it.
  EXPECT_EQ(map, default_hotkey_bindings());
}

class HotkeyCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(desktop.set_up()); }
  // An empty optional means the key was never written, which is how the tests below tell a refused
  // or needless change from a stored one.
  std::optional<std::string> stored() {
    return *db::get_setting(*desktop.app().states().find<db::DbRepo>(), "hotkey_bindings");
  }
  platform::memory::MemoryGlobalShortcuts& shortcuts() { return desktop.app().memory().shortcuts; }
  testing::SetUpDesktop desktop;
};

TEST_F(HotkeyCommands, RebindingRegistersStoresAndAnnounces) {
  auto result = hotkeys_set(desktop.app(), desktop.session(), A::regenerate, "Ctrl+Shift+R");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success);
  EXPECT_TRUE(shortcuts().is_registered(*parse_combo("Ctrl+Shift+R")));
  // The old shortcut has to be released, or both would trigger the action.
  EXPECT_FALSE(shortcuts().is_registered(*parse_combo("Ctrl+Alt+R")));
  const auto list = records::from_json_text<std::vector<HotkeyBinding>>(*stored());
  ASSERT_TRUE(list);
  // Index 3 is the place of regenerate in the stored list, so this depends on the order in which
  // actions are written.
  EXPECT_EQ((*list)[3], (HotkeyBinding{A::regenerate, "Ctrl+Shift+R", "Ctrl+Alt+R"}));
  EXPECT_EQ(desktop.app().events().back().name, "hotkeys-changed");
}

// Both spellings parse to one shortcut, so the call succeeds, stores nothing and keeps the old
// spelling in the session. Loading differs: there a stored spelling is kept as it is.
TEST_F(HotkeyCommands, SameShortcutOtherSpellingChangesNothing) {
  auto result = hotkeys_set(desktop.app(), desktop.session(), A::forceAnswer, "ctrl+alt+space");
  ASSERT_TRUE(result);
  EXPECT_FALSE(stored());
  EXPECT_EQ((*desktop.session().bindings.lock())[A::forceAnswer], "Ctrl+Alt+Space");
}

// A clash with another action of this program comes back as an error. A shortcut that the system
// refuses comes back as a result with success false and a conflict entry.
TEST_F(HotkeyCommands, ConflictsAndRefusals) {
  auto taken = hotkeys_set(desktop.app(), desktop.session(), A::scrollUp, "Ctrl+Alt+PageDown");
  EXPECT_EQ(taken.error(),
            lib::detailed_error(lib::ErrorKind::Conflict, "error.hotkey_conflict",
                                "failed to register shortcut: Combination is already assigned to another action"));
  shortcuts().hold_elsewhere(*parse_combo("Ctrl+Alt+J"));
  auto refused = hotkeys_set(desktop.app(), desktop.session(), A::regenerate, "Ctrl+Alt+J");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success);
  ASSERT_EQ(refused->conflicts.size(), 1u);
  // The suggestion keeps the action's own letter, R, and not the J that was refused.
  EXPECT_EQ(refused->conflicts[0].suggestedAlternative, "Ctrl+Shift+R");
  EXPECT_TRUE(shortcuts().is_registered(*parse_combo("Ctrl+Alt+R")));
  EXPECT_FALSE(stored());

  // Removed behind the session's back, so the bindings still name it. hotkeys_get must compare
  // them with the registry to notice.
  ASSERT_TRUE(shortcuts().unregister_shortcut(*parse_combo("Ctrl+Alt+H")));
  auto status = hotkeys_get(desktop.app(), desktop.session());
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->success);
  ASSERT_EQ(status->conflicts.size(), 1u);
  EXPECT_EQ(status->conflicts[0],
            (HotkeyConflict{A::toggleHidden, "Ctrl+Alt+H", "Shortcut is not registered", "Ctrl+Shift+H"}));
  EXPECT_EQ(status->bindings.size(), 17u);
}

TEST_F(HotkeyCommands, AnActionLeftUnboundAtStartCanBeBoundAgain) {
  (*desktop.session().bindings.lock())[A::screenSolve] = "";
  // Together with the emptied binding this gives the state a load leaves when another action took
  // the default. Without an old shortcut to release, the rebind must still succeed.
  ASSERT_TRUE(shortcuts().unregister_shortcut(*parse_combo("Ctrl+Alt+S")));
  auto result = hotkeys_set(desktop.app(), desktop.session(), A::screenSolve, "Ctrl+Alt+S");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success);
}

}  // namespace
}  // namespace parlune::os
