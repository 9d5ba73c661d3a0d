// One entry of the managed service's tutorial list (/v1/tutorials). The keys
// are the service's: `_id` and `_en` name languages (title_id is a title).
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::account {

struct TutorialVideo {
  std::string id;
  std::string category;
  std::string title_id;
  std::string title_en;
  std::string description_id;
  std::string description_en;
  std::string asset_id;
  std::string locale;
  std::uint32_t sort_order = 0;  // passed on, never sorted by

  bool operator==(const TutorialVideo&) const = default;
};
PARLUNE_RECORD(TutorialVideo, id, category, title_id, title_en, description_id, description_en, asset_id, locale,
               sort_order)

}  // namespace parlune::account
