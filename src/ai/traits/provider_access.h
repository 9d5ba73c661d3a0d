// How a client reaches its one AI service: the API origin, and the
// Authorization value, obtained anew for every request so that a key stored
// meanwhile is used from the next request on.
#pragma once

#include <functional>
#include <string>

#include "base/result.h"
#include "secrets/credential_error.h"

namespace parlune::ai {

struct ProviderAccess {
  std::string base_url;  // e.g. "https://api.openai.com"; trailing "/" are dropped
  std::function<Result<std::string, secrets::CredentialError>()> authorization;  // "Bearer …"
};

// Access with one fixed API key.
ProviderAccess key_access(std::string base_url, std::string api_key);

}  // namespace parlune::ai
