// The user's provider keys in the credential store: one entry per provider
// under the application's service name. Every call blocks on the store, so
// callers run it on the pool for blocking work.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/credential_store.h"
#include "secrets/errors/credential_error.h"
#include "secrets/provider_id_record.h"
#include "secrets/provider_key_status_record.h"

namespace parlune::secrets {

// The service name of every entry, the application's name.
inline constexpr std::string_view kServiceName = "mirtoai-desktop";
// To every window, with null, after the stored keys may have changed.
inline constexpr std::string_view kCredentialsChanged = "credentials-changed";

inline constexpr std::array<ProviderId, 2> kProviders = {ProviderId::openAi, ProviderId::groq};

// "openai_api_key" or "groq_api_key".
std::string_view credential_user_name(ProviderId provider);

// The key without Unicode white space at either end.
std::string_view trim_key(std::string_view key);

// The stored key; NoApiKey when there is none, Keyring when the store fails.
Result<std::string, CredentialError> read_api_key(platform::CredentialStore& store, std::string_view service,
                                                  ProviderId provider);

// True exactly when read_api_key gives a key.
bool has_api_key(platform::CredentialStore& store, std::string_view service, ProviderId provider);

// Stores the trimmed key, replacing an earlier one; EmptyKey writes nothing.
Result<void, CredentialError> store_api_key(platform::CredentialStore& store, std::string_view service,
                                            ProviderId provider, std::string_view key);

// Removes the key; a missing key is success.
Result<void, CredentialError> delete_api_key(platform::CredentialStore& store, std::string_view service,
                                             ProviderId provider);

// One status per provider, openAi then groq; a store failure fails the whole list.
Result<std::vector<ProviderKeyStatus>, CredentialError> list_provider_key_status(platform::CredentialStore& store,
                                                                                 std::string_view service);

// Deletes both keys, the second even when the first fails; true where it succeeded.
std::array<bool, 2> delete_all_api_keys(platform::CredentialStore& store, std::string_view service);

}  // namespace parlune::secrets
