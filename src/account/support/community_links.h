// The community links as the settings page meets them: fetched from the
// service, checked against each service's own hosts, kept, and opened.
#pragma once

#include <optional>
#include <string_view>

#include "account/account_state.h"
#include "account/support/social_links.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "net/whatwg_url.h"
#include "platform/launcher.h"

namespace parlune::account {

inline constexpr std::size_t kMaxSocialLinkBytes = 512;

// The link when it may be offered for that service ("discord", "whatsapp",
// "telegram"): https on one of the service's own hosts, no port, no user, a
// path beyond "/"; else SocialLink.
Result<net::WebUrl, lib::AppError> validate_social_link(std::string_view service, std::string_view link);

// GET /v1/social without any added header: the links, or none when the
// request failed in any way.
std::optional<SocialLinks> fetch_social_links(AccountState& state);

// The checked links from the service, else from the kept copy; kept again each time.
Result<SocialLinks, lib::AppError> social_links(AccountState& state, const db::DbRepo& repo);

// Opens the kept link of that service in the browser.
Result<void, lib::AppError> social_open(const db::DbRepo& repo, platform::Launcher& launcher, std::string_view service);

}  // namespace parlune::account
