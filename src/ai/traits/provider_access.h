// How a client reaches its one AI service: the API origin, and the
// Authorization value, obtained anew for every request so that a key stored
// meanwhile is used from the next request on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "net/http_client.h"
#include "secrets/errors/credential_error.h"
#include "secrets/provider_credentials.h"

namespace parlune::ai {

struct ProviderAccess {
  std::string base_url;  // e.g. "https://api.openai.com"; trailing "/" are dropped
  std::function<Result<std::string, secrets::CredentialError>()> authorization;  // "Bearer …"
#ifdef PARLUNE_TESTING
  std::string trusted_ca_pem{};  // the loopback peers' certificates, trusted instead of the system's
#endif
};

// Access with one fixed API key.
ProviderAccess key_access(std::string base_url, std::string api_key);

// One service through the shared credentials: the key is read at every request.
ProviderAccess credentials_access(std::shared_ptr<const secrets::ProviderCredentials> credentials,
                                  secrets::ProviderId provider);

// The HTTP client options of a client of this service.
net::ClientOptions access_client_options(const ProviderAccess& access, net::ClientOptions options = {});

// One request's Authorization value, read on the blocking pool from the moment
// it is started, so that a slow credential store works while the caller builds
// the request. Taken once, at the send; a value never taken is wiped. A read
// that no pool worker has begun by then is made by the taker itself.
class StartedAuthorization {
 public:
  explicit StartedAuthorization(const ProviderAccess& access);

  // Waits for the read: the value, or the store's error.
  Result<std::string, secrets::CredentialError> take();

 private:
  struct Read;
  std::shared_ptr<Read> read_;
};

}  // namespace parlune::ai
