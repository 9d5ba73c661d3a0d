// A teleprompter script of one profile, as the teleprompter commands exchange
// it with the page and as a `teleprompter_scripts` row holds it.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::teleprompter {

struct TeleprompterScript {
  std::string id;
  std::string profileId;
  std::string title;
  std::string position;
  std::string company;
  std::string vacancy;
  std::string content;
  bool selected = false;  // the profile's one script that the overlay shows
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const TeleprompterScript&) const = default;
};
PARLUNE_RECORD(TeleprompterScript, id, profileId, title, position, company, vacancy, content, selected, createdAt,
               updatedAt)

}  // namespace parlune::teleprompter
