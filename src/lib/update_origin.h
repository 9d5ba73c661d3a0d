// Where this program's update site is. The site serves the release manifest
// and the pages the program links to, such as the tutorials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parlune::lib {

inline constexpr std::string_view kUpdateManifestPath = "/updates/latest.json";

// The configuration's updater endpoint without the manifest path. Test builds
// take PARLUNE_TEST_UPDATE_ORIGIN instead, and have none when it is unset or
// empty, so a forgotten variable never reaches a real site.
std::optional<std::string> update_origin();

}  // namespace parlune::lib
