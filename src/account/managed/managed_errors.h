// How failures on the managed AI paths reach the engines' callers: account
// errors met on the way, and non-success replies of the AI endpoints.
#pragma once

#include <string_view>

#include "ai/errors/provider_error.h"
#include "lib/app_error.h"

namespace parlune::account {

// SignedOut and Rejected: Unauthorized; Cancelled: Cancelled; anything else
// BadResponse with the error's details, or the unreachable-account text.
ai::ProviderError managed_provider_error(const lib::AppError& error);

// A non-success reply of /v1/ai/*: 401 Unauthorized (the body unread), any
// other status BadResponse with the text of the body's {"error": code}.
ai::ProviderError map_managed_error(int status, std::string_view body);

}  // namespace parlune::account
