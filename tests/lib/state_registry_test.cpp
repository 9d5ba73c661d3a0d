/*
 * Registers shared objects by type and looks them up again: get returns an error that names the
 * missing type, find returns null.
 */
#include "lib/state_registry.h"

#include <gtest/gtest.h>

namespace parlune::lib {
namespace {

struct Tally {
  int value = 0;
};
struct NeverRegistered {};

TEST(StateRegistry, LooksObjectsUpByTypeInBothForms) {
  StateRegistry registry;
  auto counter = std::make_shared<Tally>();
  ASSERT_TRUE(registry.add(counter));

  // Comparing shared pointers checks identity, so a copy of the object would fail.
  EXPECT_EQ(registry.get<Tally>().value(), counter);
  EXPECT_EQ(registry.find<Tally>(), counter);

  EXPECT_EQ(registry.find<NeverRegistered>(), nullptr);
  const auto missing = registry.get<NeverRegistered>();
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("NeverRegistered"), std::string::npos) << missing.error();
}

TEST(StateRegistry, KeepsTheFirstObjectOfAType) {
  StateRegistry registry;
  auto first = std::make_shared<Tally>();
  ASSERT_TRUE(registry.add(first));
  // A second object of a type is refused and does not replace the first.
  EXPECT_FALSE(registry.add(std::make_shared<Tally>()));
  EXPECT_EQ(registry.find<Tally>(), first);
}

}  // namespace
}  // namespace parlune::lib
