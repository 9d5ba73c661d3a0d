/*
 * Builds credential errors through one factory per kind and turns them into text. Each factory
 * fills only the fields its kind uses, and display() reads just those fields back.
 */
#include "secrets/errors/credential_error.h"

#include <utility>

namespace parlune::secrets {

using Kind = CredentialError::Kind;

CredentialError CredentialError::no_api_key(ProviderId provider) {
  return CredentialError{Kind::NoApiKey, provider, {}};
}
CredentialError CredentialError::keyring(std::string text) {
  // The provider is only a filler, needed because the text comes after it in the aggregate, and it
  // does not say whose key was involved. Keeping it the same as the field's default matters for
  // operator==, which compares it too.
  return CredentialError{Kind::Keyring, ProviderId::openAi, std::move(text)};
}
CredentialError CredentialError::unauthorized() { return CredentialError{Kind::Unauthorized}; }
CredentialError CredentialError::rate_limited() { return CredentialError{Kind::RateLimited}; }
CredentialError CredentialError::network(std::string text) {
  return CredentialError{Kind::Network, ProviderId::openAi, std::move(text)};
}
CredentialError CredentialError::invalid_header() { return CredentialError{Kind::InvalidHeader}; }
CredentialError CredentialError::empty_key() { return CredentialError{Kind::EmptyKey}; }

std::string display(const CredentialError& error) {
  switch (error.kind) {
    // The one kind whose text depends on the provider.
    case Kind::NoApiKey: return "key not found for provider " + std::string(provider_display_name(error.provider));
    case Kind::Keyring: return "keyring error: " + error.text;
    case Kind::Unauthorized: return "unauthorized: API key was rejected by provider";
    case Kind::RateLimited: return "rate limited: provider returned 429";
    case Kind::Network: return "network error: " + error.text;
    case Kind::InvalidHeader: return "invalid header value";
    case Kind::EmptyKey: return "key cannot be empty";
  }
  // Every kind returns above, so this is reached only by a value outside the enum.
  return {};
}

}  // namespace parlune::secrets
