/*
 * Checks, fetches, keeps and opens the community links. social_links asks the service through
 * fetch_social_links, falls back to the kept copy when that gives nothing, and passes either one
 * through keep_social_links with validate_social_link as the check, so refused links are emptied
 * before the write. social_open works from the kept copy alone and sends no request, so it opens
 * what was last stored. The fetch holds the account lock only while it builds its request.
 */
#include "account/support/community_links.h"

#include <algorithm>
#include <array>
#include <span>

#include "account/account_request.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "net/web_link.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

constexpr std::size_t kSocialBodyLimit = 1000000;

constexpr std::array<std::string_view, 2> kDiscordHosts = {"discord.gg", "discord.com"};
constexpr std::array<std::string_view, 3> kWhatsappHosts = {"wa.me", "api.whatsapp.com", "chat.whatsapp.com"};
constexpr std::array<std::string_view, 1> kTelegramHosts = {"t.me"};

// An unknown service gets an empty list, so the host search in validate_social_link finds nothing
// and the link is refused without a separate case. The spans stay valid because they view arrays
// of static lifetime.
std::span<const std::string_view> allowed_hosts(std::string_view service) {
  if (service == "discord") return kDiscordHosts;
  if (service == "whatsapp") return kWhatsappHosts;
  if (service == "telegram") return kTelegramHosts;
  return {};
}

// Every failure of the fetch is the same to its caller.
AccountErrorKind any_failure(int, std::string_view) { return AccountErrorKind::Network; }

}  // namespace

Result<net::WebUrl, lib::AppError> validate_social_link(std::string_view service, std::string_view link) {
  const auto refused = unexpected(account_error(AccountErrorKind::SocialLink));
  auto url = net::parse_web_url(link);
  if (!url) return refused;
  const auto hosts = allowed_hosts(service);
  const bool allowed_host = std::find(hosts.begin(), hosts.end(), url->host) != hosts.end();
  if (link.size() > kMaxSocialLinkBytes || url->scheme != "https" || !allowed_host || url->port ||
      !url->username.empty() || url->password || url->path.size() <= 1) {
    return refused;
  }
  return std::move(*url);
}

std::optional<SocialLinks> fetch_social_links(AccountState& state) {
  auto held = lock_account(state);
  if (!held) return std::nullopt;
  const RequestShape shape{.service_headers = false,
                           .total = (*held)->limits.support,
                           .body_limit = kSocialBodyLimit,
                           .failure_kind = any_failure};
  auto prepared = prepare_service_request(**held, shape, "/v1/social", std::nullopt, std::nullopt);
  // The limits and the request are taken under the lock; it is given up here so that other account
  // work need not wait for the network.
  held->release();
  if (!prepared) return std::nullopt;
  // The send result goes straight into the decoder, so a failed request and an unreadable answer
  // both end in the one test below.
  auto links = decode_service_body<SocialLinks>(send_prepared_request(*prepared));
  if (!links) return std::nullopt;
  return std::move(*links);
}

Result<SocialLinks, lib::AppError> social_links(AccountState& state, const db::DbRepo& repo) {
  auto fetched = fetch_social_links(state);
  db::DbSettingsStore store(repo);
  // A failed read of the kept copy counts as no copy; only the write is reported.
  if (!fetched) {
    auto kept = read_social_links(store);
    // Filling fetched here, with empty links at worst, keeps keep_social_links from reading the
    // store itself, which would turn a failed read into an error.
    fetched = kept ? std::move(*kept) : SocialLinks{};
  }
  auto kept = keep_social_links(store, std::move(fetched), [](SocialService service, std::string_view link) {
    return validate_social_link(records::variant_name(service), link).has_value();
  });
  return lib::map_storage_result(std::move(kept));
}

Result<void, lib::AppError> social_open(const db::DbRepo& repo, platform::Launcher& launcher,
                                        std::string_view service) {
  db::DbSettingsStore store(repo);
  auto links = lib::map_storage_result(read_social_links(store));
  if (!links) return unexpected(std::move(links.error()));
  const std::string* link = service == "discord"    ? &links->discord
                            : service == "whatsapp" ? &links->whatsapp
                            : service == "telegram" ? &links->telegram
                                                    : nullptr;
  if (link == nullptr) return unexpected(account_error(AccountErrorKind::SocialLink));
  // The kept text is read without a check, so it is checked again before it reaches the browser.
  // An empty link, meaning no button, is refused here too.
  if (auto checked = validate_social_link(service, *link); !checked) return unexpected(std::move(checked.error()));
  // False stands both for a launcher that refused the link and for a blocking task that gave no
  // result.
  const bool opened =
      rt::try_run_blocking([&] { return net::open_web_link(launcher, *link).has_value(); }).value_or(false);
  if (!opened) return unexpected(account_error(AccountErrorKind::SocialBrowser));
  return {};
}

}  // namespace parlune::account
