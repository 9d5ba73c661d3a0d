// Corrections of a profile proposed by the AI from the user's own speech: the
// AI's reply, one proposal in it, and a proposal as stored until the user
// accepts or dismisses it. Proposals refuse any key they do not have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::profile_review {

struct Draft {
  std::string field;   // "notes", "resumeDigest" or "jobTitle"; others are dropped later
  std::string before;  // the replaced passage; empty only for a new fact in "notes"
  std::string after;
  std::string evidence;        // an exact quote of the user's speech
  std::int64_t messageId = 0;  // the candidate message holding the quote

  bool operator==(const Draft&) const = default;
};
PARLUNE_RECORD(Draft, field, before, after, evidence, messageId)
constexpr records::Rules json_rules(const Draft*) { return {.refuse_unknown = true}; }

struct Output {
  std::vector<Draft> suggestions;

  bool operator==(const Output&) const = default;
};
PARLUNE_RECORD(Output, suggestions)

struct ProfileReview {
  std::string id;
  std::string sessionId;
  std::string profileId;
  std::string field;
  std::string before;
  std::string after;
  std::string evidence;
  std::int64_t messageId = 0;
  std::int64_t profileRevision = 0;  // the profile's updated_at the proposal was made from

  bool operator==(const ProfileReview&) const = default;
};
PARLUNE_RECORD(ProfileReview, id, sessionId, profileId, field, before, after, evidence, messageId, profileRevision)
constexpr records::Rules json_rules(const ProfileReview*) { return {.refuse_unknown = true}; }

}  // namespace parlune::profile_review
