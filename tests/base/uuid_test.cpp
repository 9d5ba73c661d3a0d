#include "base/uuid.h"

#include <regex>

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(Uuid, IsARandomVersionFourIdInLowercaseHyphenatedForm) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = new_uuid_v4();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, new_uuid_v4());
}

}  // namespace
}  // namespace parlune::base
