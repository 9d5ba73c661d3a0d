// The three community links behind the settings page's buttons: the answer of
// /v1/social, and the copy kept under public_social_links for when the service
// cannot be reached. An empty text means no such button.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/support/social_links_record.h"
#include "base/result.h"
#include "db/settings_store.h"
#include "records/codec.h"

namespace parlune::account {

inline constexpr std::string_view kPublicSocialLinksKey = "public_social_links";

// Whether a link may be offered for its service.
using SocialLinkCheck = std::function<bool(SocialService service, std::string_view link)>;

// The kept copy; absent or unreadable gives the three empty texts.
SocialLinks stored_social_links(const std::optional<std::string>& stored);

// Links that fail the check become empty.
SocialLinks checked_social_links(SocialLinks links, const SocialLinkCheck& check);

// The links to offer: the fetched ones (none when the request failed in any
// way), else the kept copy. They are checked and kept as the new copy.
template <db::SettingsStore Store>
Result<SocialLinks, db::SettingsError<Store>> keep_social_links(Store& store, std::optional<SocialLinks> fetched,
                                                                const SocialLinkCheck& check) {
  if (!fetched) {
    auto stored = store.get_setting(kPublicSocialLinksKey);
    if (!stored) return unexpected(std::move(stored.error()));
    fetched = stored_social_links(*stored);
  }
  SocialLinks links = checked_social_links(std::move(*fetched), check);
  auto written = store.set_setting(kPublicSocialLinksKey, records::to_json_text(links));
  if (!written) return unexpected(std::move(written.error()));
  return links;
}

// The kept copy alone, as opening a link reads it.
template <db::SettingsStore Store>
Result<SocialLinks, db::SettingsError<Store>> read_social_links(Store& store) {
  auto stored = store.get_setting(kPublicSocialLinksKey);
  if (!stored) return unexpected(std::move(stored.error()));
  return stored_social_links(*stored);
}

}  // namespace parlune::account
