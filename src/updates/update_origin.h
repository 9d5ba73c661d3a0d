// The origin of the product's web site: where updates are published and
// tutorial pages are shown.
#pragma once

#include <string>

namespace parlune::updates {

// The origin of the application configuration's updater endpoint
// ("https://updates.parlune.app"); test builds take PARLUNE_TEST_UPDATE_ORIGIN
// when it is set.
std::string update_origin();

}  // namespace parlune::updates
