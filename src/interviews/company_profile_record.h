// One company the user prepares for, with the user's research about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::interviews {

struct CompanyProfile {
  std::string id;
  std::string name;
  std::string location;
  std::string website;  // may be empty
  std::string industry;
  std::string about;
  std::string products;
  std::string researchNotes;
  std::vector<std::string> sourceUrls;
  std::string researchedOn;  // "YYYY-MM-DD" or empty
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const CompanyProfile&) const = default;
};
PARLUNE_RECORD(CompanyProfile, id, name, location, website, industry, about, products, researchNotes, sourceUrls,
               researchedOn, createdAt, updatedAt)

}  // namespace parlune::interviews
