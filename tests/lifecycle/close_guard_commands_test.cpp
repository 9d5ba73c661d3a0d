/*
 * Calls set_unsaved_changes from different windows and checks the answer and the shared
 * CloseGuard. The guard is placed in the app's states before the calls, where the command finds
 * it, and the test reads its flags through its own pointer.
 */
#include "lifecycle/close_guard_commands.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace parlune::lifecycle {
namespace {

using platform::CommandAnswer;

TEST(SetUnsavedChanges, OnlyTheSettingsPageChangesTheGuard) {
  auto app = std::make_shared<testing::TestApp>();
  auto guard = std::make_shared<CloseGuard>();
  app->states().add(guard);
  lib::CommandRegistry commands;
  register_close_guard_commands(commands);

  const CommandAnswer refused{CommandAnswer::Kind::Failure,
                              R"({"code":"Forbidden","messageId":"error.permission_denied"})"};
  const CommandAnswer stored{CommandAnswer::Kind::Json, "null"};
  // The rows share one guard and build on each other, so their order matters. After settings
  // stores true, overlay and practice send false and are refused, and the flag must stay true; the
  // last row tries the reverse.
  const struct {
    std::string window;
    bool dirty;
    CommandAnswer answer;
    bool unsaved_after;
  } cases[] = {
      {"settings", true, stored, true},   {"overlay", false, refused, true}, {"practice", false, refused, true},
      {"settings", false, stored, false}, {"overlay", true, refused, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::call_command(commands, *app, "set_unsaved_changes", {{"dirty", c.dirty}}, c.window), c.answer)
        << c.window;
    EXPECT_EQ(guard->unsaved.load(), c.unsaved_after) << c.window;
    EXPECT_FALSE(guard->reviewing.load());
  }
}

}  // namespace
}  // namespace parlune::lifecycle
