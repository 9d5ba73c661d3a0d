// A candidate profile: the record of a `profiles` row and the form in which the
// pages send and receive it. The profile commands check its values before a save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/record.h"

namespace parlune::profile {

// The reserved id of the profile-less general context.
inline constexpr std::string_view kGeneralProfileId = "__general__";

struct Profile {
  std::string id;
  std::string name;
  std::string jobTitle;
  std::string resumeContent;
  std::string resumeDigest;
  std::string jobDescription;
  std::string notes;
  std::string customInstructions;
  std::string notesLanguage;
  std::string answerLanguage;
  std::string codingLanguage;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;  // the profile's revision

  bool operator==(const Profile&) const = default;
};
PARLUNE_RECORD(Profile, id, name, jobTitle, resumeContent, resumeDigest, jobDescription, notes, customInstructions,
               notesLanguage, answerLanguage, codingLanguage, createdAt, updatedAt)

}  // namespace parlune::profile
