/*
 * Maps each provider to a named entry in the credential store and turns the store's results into
 * CredentialError. Reading is the base operation: the presence check and the status list are both
 * built on it. Writing trims the key first, and deleting everything is two independent single
 * deletions.
 */
#include "secrets/api_keys.h"

#include <spdlog/spdlog.h>

#include "base/unicode_text.h"

namespace parlune::secrets {

// These names are the lookup keys of the saved entries, so changing one would leave keys already
// stored under the old name unfound.
std::string_view credential_user_name(ProviderId provider) {
  switch (provider) {
    case ProviderId::openAi: return "openai_api_key";
    case ProviderId::groq: return "groq_api_key";
  }
  return {};
}

std::string_view trim_key(std::string_view key) { return base::trim_unicode_space(key); }

Result<std::string, CredentialError> read_api_key(platform::CredentialStore& store, std::string_view service,
                                                  ProviderId provider) {
  // The result has two layers: the outer one fails when the store fails, and the inner one is
  // empty when the store works but has no such entry.
  auto secret = store.read(service, credential_user_name(provider));
  if (!secret) return unexpected(CredentialError::keyring(std::move(secret.error().message)));
  if (!*secret) return unexpected(CredentialError::no_api_key(provider));
  return std::move(**secret);
}

bool has_api_key(platform::CredentialStore& store, std::string_view service, ProviderId provider) {
  // A store failure also gives false here, so a caller that must tell it from a missing key needs
  // read_api_key.
  return read_api_key(store, service, provider).has_value();
}

Result<void, CredentialError> store_api_key(platform::CredentialStore& store, std::string_view service,
                                            ProviderId provider, std::string_view key) {
  // The trimmed text is a view into the caller's key, and it is what gets checked and written: a
  // key of blanks alone becomes empty and is refused before the store is touched.
  const auto trimmed = trim_key(key);
  if (trimmed.empty()) return unexpected(CredentialError::empty_key());
  // The log names the provider and never the key.
  spdlog::info("Storing API key in OS keyring provider={}", provider_display_name(provider));
  auto written = store.write(service, credential_user_name(provider), trimmed);
  if (!written) return unexpected(CredentialError::keyring(std::move(written.error().message)));
  return {};
}

Result<void, CredentialError> delete_api_key(platform::CredentialStore& store, std::string_view service,
                                             ProviderId provider) {
  spdlog::info("Deleting API key from OS keyring provider={}", provider_display_name(provider));
  auto removed = store.remove(service, credential_user_name(provider));
  if (!removed) return unexpected(CredentialError::keyring(std::move(removed.error().message)));
  return {};
}

Result<std::vector<ProviderKeyStatus>, CredentialError> list_provider_key_status(platform::CredentialStore& store,
                                                                                 std::string_view service) {
  std::vector<ProviderKeyStatus> statuses;
  for (const ProviderId provider : kProviders) {
    auto key = read_api_key(store, service, provider);
    // A missing key is an ordinary answer here, listed as false. Any other error ends the loop,
    // because false would then claim something the store never said.
    if (!key && key.error().kind != CredentialError::Kind::NoApiKey) return unexpected(std::move(key.error()));
    statuses.push_back(ProviderKeyStatus{provider, key.has_value()});
  }
  return statuses;
}

std::array<bool, 2> delete_all_api_keys(platform::CredentialStore& store, std::string_view service) {
  // Elements of a braced list are evaluated left to right, so openAi is deleted first. Each result
  // becomes a plain bool, so the reason for a failure is not passed on: a failed first and a good
  // second deletion give {false, true}.
  return {delete_api_key(store, service, ProviderId::openAi).has_value(),
          delete_api_key(store, service, ProviderId::groq).has_value()};
}

}  // namespace parlune::secrets
