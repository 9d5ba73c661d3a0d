/*
 * Translates credential errors, HTTP errors and unhandled statuses into the one error type the AI
 * clients return, and joins endpoint URLs. Specific kinds are tested first, and whatever remains
 * becomes a network error carrying the lower layer's text.
 */
#include "ai/traits/provider_failures.h"

namespace parlune::ai {

ProviderError credential_failure(const secrets::CredentialError& error) {
  using Kind = secrets::CredentialError::Kind;
  if (error.kind == Kind::NoApiKey) return ProviderError::no_api_key(error.provider);
  if (error.kind == Kind::Unauthorized) return ProviderError::unauthorized();
  return ProviderError::network(secrets::display(error));
}

ProviderError exchange_failure(const net::HttpError& error) {
  if (error.kind == net::HttpErrorKind::Cancelled) return ProviderError::cancelled();
  if (error.is_timeout()) return ProviderError::timeout();
  return ProviderError::network(error.message);
}

ProviderError unexpected_status(int status) {
  return ProviderError::bad_response("Provider returned HTTP " + std::to_string(status));
}

// The path must bring its own leading slash: a base ending in "//" with "/v1/models" keeps exactly
// one slash between them.
std::string endpoint_url(std::string_view base_url, std::string_view path) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  return std::string(base_url) + std::string(path);
}

}  // namespace parlune::ai
