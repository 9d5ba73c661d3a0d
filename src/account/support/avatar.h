// The signed-in user's picture for the account menu: downloaded from the
// identity provider's image host and handed over as a data URL, or nothing.
#pragma once

#include <optional>
#include <string>

#include "account/account_state.h"
#include "lib/app_error.h"

namespace parlune::account {

inline constexpr std::string_view kAvatarHost = "googleusercontent.com";
inline constexpr std::size_t kMaxAvatarBytes = 512000;
inline constexpr std::size_t kMaxAvatarAddressBytes = 2048;

// "data:image/…;base64,…" or none (no picture, an address off the image host,
// an answer that is no acceptable picture, another account meanwhile).
Result<std::optional<std::string>, lib::AppError> account_avatar(AccountState& state);

}  // namespace parlune::account
