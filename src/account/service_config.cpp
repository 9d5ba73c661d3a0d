/*
 * Writes the service configuration as JSON and reads it back into a checked origin. Reading
 * rebuilds the origin from scheme, host and port, so an explicit :443 or a closing slash leaves no
 * trace.
 */
#include "account/service_config.h"

#include <nlohmann/json.hpp>

#include "json/strict.h"
#include "net/url.h"

#ifndef PARLUNE_MANAGED_API_ORIGIN
#define PARLUNE_MANAGED_API_ORIGIN "https://api.parlune.app"
#endif

namespace parlune::account {

std::string_view builtin_service_config() {
  // Static, because the returned view points into it.
  static const std::string text = service_config_text(PARLUNE_MANAGED_API_ORIGIN);
  return text;
}

std::string service_config_text(std::optional<std::string_view> origin) {
  nlohmann::json config = nlohmann::json::object();
  config["apiOrigin"] = origin ? nlohmann::json(std::string(*origin)) : nlohmann::json(nullptr);
  return config.dump();
}

Result<std::optional<std::string>, lib::AppError> read_service_origin(std::string_view config_text) {
  const auto invalid = unexpected(account_error(AccountErrorKind::Configuration));
  auto config = json::parse_strict(config_text);
  if (!config || !config->is_object()) return invalid;
  const auto member = config->find("apiOrigin");
  // No origin is a valid answer, distinct from Configuration: both {} and {"apiOrigin":null} give
  // an empty optional.
  if (member == config->end() || member->is_null()) return std::optional<std::string>{};
  if (!member->is_string()) return invalid;
  const auto url = net::parse_url(member->get<std::string>());
  if (!url || url->scheme != "https" || url->host.empty()) return invalid;
  if ((url->user && !url->user->empty()) || url->password) return invalid;
  if (url->path != "/" || url->query || url->fragment) return invalid;
  std::string origin = "https://" + url->host;
  // Port 8443 is appended as ":8443"; an explicit 443 adds nothing.
  if (url->port && *url->port != "443") origin += ":" + *url->port;
  return std::optional<std::string>(std::move(origin));
}

}  // namespace parlune::account
