// The check of an e-mail address typed by the user or sent by the service.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::account {

inline constexpr std::size_t kMaxEmailBytes = 254;

// The address trimmed of Unicode white space, letter case unchanged; Email when
// it lacks a local part or a dotted domain, holds white space, a control
// character or a second "@", or passes 254 bytes.
Result<std::string, lib::AppError> validate_email(std::string_view text);

// Byte for byte with ASCII capitals folded to small letters.
bool same_address_ignoring_ascii_case(std::string_view left, std::string_view right);

}  // namespace parlune::account
