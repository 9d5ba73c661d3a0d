#include "lifecycle/commands.h"

#include <gtest/gtest.h>

namespace parlune::lifecycle {
namespace {

// Every handler built so far binds to its own row of the command table (same
// keys in the same order) and no name is registered twice.
TEST(ApplicationCommands, EveryRegisteredCommandMatchesItsRowOnce) {
  lib::CommandRegistry commands;
  register_application_commands(commands);
  EXPECT_TRUE(commands.problems().empty()) << commands.problems().front();
  EXPECT_FALSE(commands.registered_names().empty());
}

}  // namespace
}  // namespace parlune::lifecycle
