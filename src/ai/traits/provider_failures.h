// How the AI clients turn the failures beneath them into a ProviderError.
#pragma once

#include <string>
#include <string_view>

#include "ai/errors/provider_error.h"
#include "net/http_error.h"
#include "secrets/errors/credential_error.h"

namespace parlune::ai {

// No key, or a key the store reports as rejected: Unauthorized; any other
// failure: Network with the credential error's display text.
ProviderError credential_failure(const secrets::CredentialError& error);

// A failed exchange: Cancelled when the caller's token fired, Timeout when a
// time limit passed, otherwise Network with the HTTP layer's text.
ProviderError exchange_failure(const net::HttpError& error);

// Any status the client has no meaning for: BadResponse "Provider returned HTTP <status>".
ProviderError unexpected_status(int status);

// The base URL without trailing "/", followed by `path`.
std::string endpoint_url(std::string_view base_url, std::string_view path);

}  // namespace parlune::ai
