/*
 * Reduces the configured updater endpoint to scheme, host and optional port, dropping its path,
 * and keeps the answer for the run.
 */
#include "updates/update_origin.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "lib/app_config.h"
#include "net/url.h"

namespace parlune::updates {
namespace {

// Read once: the document is fixed at build time and names one endpoint.
std::string configured_origin() {
  // This parse and the at() calls throw on a malformed document or absent key; a throw leaves the
  // static in update_origin unset, so the next call tries again.
  const auto document = nlohmann::json::parse(lib::application_configuration_document());
  const auto endpoint = document.at("plugins").at("updater").at("endpoints").at(0).get<std::string>();
  const auto url = net::parse_url(endpoint);
  if (!url) return {};
  return url->scheme + "://" + url->host + (url->port ? ":" + *url->port : "");
}

}  // namespace

std::string update_origin() {
#ifdef PARLUNE_TESTING
  if (const char* origin = std::getenv("PARLUNE_TEST_UPDATE_ORIGIN"); origin != nullptr && *origin != '\0') {
    return origin;
  }
#endif
  static const std::string origin = configured_origin();
  return origin;
}

}  // namespace parlune::updates
