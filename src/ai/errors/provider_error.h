// The error of every AI service client: speech-to-text, chat and the managed service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "secrets/provider_id_record.h"

namespace parlune::ai {

struct ProviderError {
  enum class Kind { NoApiKey, RateLimited, Timeout, Unauthorized, ModelUnavailable, Network, BadResponse, Cancelled };

  Kind kind;
  std::optional<std::uint64_t> retry_after_secs{};             // RateLimited: the service's retry delay
  std::string message{};                                       // Network and BadResponse
  secrets::ProviderId provider = secrets::ProviderId::openAi;  // NoApiKey: whose key is missing

  // No key stored: refused before any request is made.
  static ProviderError no_api_key(secrets::ProviderId provider);
  static ProviderError rate_limited(std::optional<std::uint64_t> retry_after_secs);
  static ProviderError timeout();
  static ProviderError unauthorized();
  static ProviderError model_unavailable();
  static ProviderError network(std::string message);
  static ProviderError bad_response(std::string message);
  static ProviderError cancelled();

  bool operator==(const ProviderError&) const = default;
};

// English texts for logs, e.g. "network error: connection refused".
std::string display(const ProviderError& error);

}  // namespace parlune::ai
