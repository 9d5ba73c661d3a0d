/*
 * Makes the error values and turns them into short log texts. Each factory sets only the fields
 * its kind uses and leaves the rest at their defaults, so errors made with the same arguments are
 * equal under the defaulted comparison. display() picks the text by kind and reads those same
 * fields.
 */
#include "ai/errors/provider_error.h"

#include <utility>

namespace parlune::ai {

using Kind = ProviderError::Kind;

// Sets the provider by name after construction; left alone, it would keep the default openAi
// whichever key is missing.
ProviderError ProviderError::no_api_key(secrets::ProviderId provider) {
  ProviderError error{Kind::NoApiKey};
  error.provider = provider;
  return error;
}
ProviderError ProviderError::rate_limited(std::optional<std::uint64_t> retry_after_secs) {
  return ProviderError{Kind::RateLimited, retry_after_secs, {}};
}
ProviderError ProviderError::timeout() { return ProviderError{Kind::Timeout}; }
ProviderError ProviderError::unauthorized() { return ProviderError{Kind::Unauthorized}; }
ProviderError ProviderError::model_unavailable() { return ProviderError{Kind::ModelUnavailable}; }
ProviderError ProviderError::network(std::string message) {
  return ProviderError{Kind::Network, std::nullopt, std::move(message)};
}
ProviderError ProviderError::bad_response(std::string message) {
  return ProviderError{Kind::BadResponse, std::nullopt, std::move(message)};
}
ProviderError ProviderError::cancelled() { return ProviderError{Kind::Cancelled}; }

std::string display(const ProviderError& error) {
  switch (error.kind) {
    case Kind::RateLimited:
      // Tests whether a delay is present, not its value: 0 still gives "rate limited: retry after
      // 0 s".
      return error.retry_after_secs ? "rate limited: retry after " + std::to_string(*error.retry_after_secs) + " s"
                                    : "rate limited";
    case Kind::NoApiKey: return "no API key stored";
    case Kind::Timeout: return "request timed out";
    case Kind::Unauthorized: return "unauthorized";
    case Kind::ModelUnavailable: return "model unavailable";
    case Kind::Network: return "network error: " + error.message;
    case Kind::BadResponse: return "bad response: " + error.message;
    case Kind::Cancelled: return "cancelled";
  }
  return {};
}

}  // namespace parlune::ai
