// The managed service's built-in configuration: a JSON text compiled into the
// program, {"apiOrigin": "https://…"}, read when the account is first locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "account/account_error.h"
#include "base/result.h"

namespace parlune::account {

// The text the program is built with (CMake setting PARLUNE_MANAGED_API_ORIGIN).
std::string_view builtin_service_config();

// The same form for another origin, or {"apiOrigin":null} for none.
std::string service_config_text(std::optional<std::string_view> origin);

// The canonical origin ("https://host" and ":port" unless 443, no "/"), nothing
// when the text names none; Configuration for an unreadable text or an origin
// that is not a bare https address.
Result<std::optional<std::string>, lib::AppError> read_service_origin(std::string_view config_text);

}  // namespace parlune::account
