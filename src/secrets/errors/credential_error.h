// The error of the credential store and of the key checks.
#pragma once

#include <string>

#include "secrets/provider_id_record.h"

namespace parlune::secrets {

struct CredentialError {
  enum class Kind { NoApiKey, Keyring, Unauthorized, RateLimited, Network, InvalidHeader, EmptyKey };

  Kind kind;
  ProviderId provider = ProviderId::openAi;  // for NoApiKey
  std::string text{};                        // for Keyring and Network

  static CredentialError no_api_key(ProviderId provider);
  static CredentialError keyring(std::string text);
  static CredentialError unauthorized();
  static CredentialError rate_limited();
  static CredentialError network(std::string text);
  static CredentialError invalid_header();
  static CredentialError empty_key();

  bool operator==(const CredentialError&) const = default;
};

// The fixed English texts, e.g. "key not found for provider Groq".
std::string display(const CredentialError& error);

}  // namespace parlune::secrets
