// One version for the program, the tools and the pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/app_config.h"
#include "support/release_signing.h"

TEST(ReleaseVersion, ThePagesPackageAgreesWithTheConfiguration) {
  const auto config = nlohmann::json::parse(parlune::lib::application_configuration_document());
  const auto package = nlohmann::json::parse(parlune::test::read_file(PARLUNE_SOURCE_DIR "/ui/package.json"));
  EXPECT_EQ(config["version"], package["version"]);
  EXPECT_EQ(config["version"], PARLUNE_VERSION);
}
