/*
 * Finds the update site's origin, in test builds from an environment variable and otherwise from
 * the configuration document, or nothing when neither form fits.
 */
#include "lib/update_origin.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "lib/app_config.h"

namespace parlune::lib {

std::optional<std::string> update_origin() {
#ifdef PARLUNE_TESTING
  const char* origin = std::getenv("PARLUNE_TEST_UPDATE_ORIGIN");
  if (origin == nullptr || *origin == '\0') return std::nullopt;
  return std::string(origin);
#else
  // With exceptions off, unparsable text becomes a discarded value, in which contains finds
  // nothing.
  const auto config = nlohmann::json::parse(application_configuration_document(), nullptr, false);
  const auto pointer = nlohmann::json::json_pointer("/plugins/updater/endpoints/0");
  if (!config.contains(pointer) || !config[pointer].is_string()) return std::nullopt;
  const auto endpoint = config[pointer].get<std::string>();
  if (!endpoint.ends_with(kUpdateManifestPath)) return std::nullopt;
  // Cuts the 20 characters of the manifest path.
  return endpoint.substr(0, endpoint.size() - kUpdateManifestPath.size());
#endif
}

}  // namespace parlune::lib
