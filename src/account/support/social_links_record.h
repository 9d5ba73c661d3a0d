// The three community links and the services they belong to, as /v1/social
// answers them and the kept copy stores them.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::account {

enum class SocialService { discord, whatsapp, telegram };
PARLUNE_ENUM(SocialService, discord, whatsapp, telegram)

struct SocialLinks {
  std::string discord;
  std::string whatsapp;
  std::string telegram;

  bool operator==(const SocialLinks&) const = default;
};
PARLUNE_RECORD(SocialLinks, discord, whatsapp, telegram)

}  // namespace parlune::account
