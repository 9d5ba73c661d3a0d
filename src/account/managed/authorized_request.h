// The start of every managed AI request: a fresh bearer token for the
// context's own account, taken under the account lock, which is released
// before anything is sent. No X-Device-Id goes with these.
#pragma once

#include <memory>
#include <string_view>

#include "account/account_state.h"
#include "account/managed/readiness.h"
#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "net/http_client.h"
#include "net/http_request.h"

namespace parlune::account {

struct AuthorizedRequest {
  net::Request request;  // POST origin + path, Authorization and X-Parlune-Policy set
  std::shared_ptr<const net::HttpClient> client;
  AccountLimits limits;
};

// Cancelled for a fired token (nothing locked); Unauthorized when nobody, or
// another account than the context's, is signed in; account failures on the
// way as managed_provider_error turns them.
Result<AuthorizedRequest, ai::ProviderError> managed_authorized_request(const ManagedContext& context,
                                                                        std::string_view path,
                                                                        const rt::CancellationToken& token);

}  // namespace parlune::account
