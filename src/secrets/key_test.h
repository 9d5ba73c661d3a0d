// The check of a key against its provider: GET /v1/models with the key, within
// ten seconds. Only a 200 counts as a working key.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "secrets/errors/credential_error.h"
#include "secrets/provider_credentials.h"
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

inline constexpr std::chrono::seconds kKeyTestTimeLimit{10};

// Tests the given key, or the stored one when none is given. 429 is
// RateLimited, 401 Unauthorized, any other status or a transport failure Network.
Result<void, CredentialError> test_provider_key(const ProviderCredentials& credentials, ProviderId provider,
                                                std::optional<std::string_view> key);

}  // namespace parlune::secrets
