// The providers' web pages where a user makes an API key.
#pragma once

#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/launcher.h"
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

std::string_view key_page_url(ProviderId provider);

// Opens the provider's key page on the pool for blocking work; a page that
// cannot be opened is Browser / "error.internal".
Result<void, lib::AppError> open_key_portal(platform::Launcher& launcher, ProviderId provider);

}  // namespace parlune::secrets
