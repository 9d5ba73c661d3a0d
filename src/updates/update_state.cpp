/*
 * Gathers the update cycle's settings from the embedded configuration and seeds the shared state
 * with the running version, so the first status already names it.
 */
#include "updates/update_state.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "lib/app_config.h"
#include "lib/update_origin.h"

namespace parlune::updates {
namespace {

std::string configured_version(std::string_view document) {
  // With exceptions off, a malformed document parses to a discarded value, which is no object, and
  // the version stays empty.
  const auto config = nlohmann::json::parse(document, nullptr, false);
  if (!config.is_object() || !config.contains("version") || !config["version"].is_string()) return {};
  return config["version"].get<std::string>();
}

}  // namespace

UpdateSettings program_update_settings() {
  UpdateSettings settings{.config_document = std::string(lib::application_configuration_document()),
                          .origin = lib::update_origin()};
#ifdef PARLUNE_TESTING
  if (const char* ca = std::getenv("PARLUNE_TEST_UPDATE_CA"); ca != nullptr && *ca != '\0') {
    std::ifstream in(ca, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    settings.trusted_ca_pem = text.str();
  }
#endif
  return settings;
}

UpdateState::UpdateState(UpdateSettings settings) : settings_(std::move(settings)) {
  // Reads settings_, since the parameter has been moved from; the temporary lock ends with this
  // statement.
  record.lock()->status.currentVersion = configured_version(settings_.config_document);
}

}  // namespace parlune::updates
