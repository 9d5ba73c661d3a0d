/*
 * Turns the kept text into links and empties those that fail the caller's check, so neither step
 * has an error to report.
 */
#include "account/support/social_links.h"

namespace parlune::account {

SocialLinks stored_social_links(const std::optional<std::string>& stored) {
  if (!stored) return {};
  auto links = records::from_json_text<SocialLinks>(*stored);
  return links ? std::move(*links) : SocialLinks{};
}

SocialLinks checked_social_links(SocialLinks links, const SocialLinkCheck& check) {
  const auto keep = [&](SocialService service, std::string& link) {
    // An empty link already means no button, so the check is not called for it.
    if (!link.empty() && !check(service, link)) link.clear();
  };
  keep(SocialService::discord, links.discord);
  keep(SocialService::whatsapp, links.whatsapp);
  keep(SocialService::telegram, links.telegram);
  return links;
}

}  // namespace parlune::account
