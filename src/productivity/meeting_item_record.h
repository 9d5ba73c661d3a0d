// What a session produced beyond its messages: noted decisions, actions and
// open questions, and the form in which the AI proposes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::productivity {

enum class MeetingItemKind { decision, action, question };
PARLUNE_ENUM(MeetingItemKind, decision, action, question)

// Lengths, the id form and the references are checked by the save command.
struct MeetingItem {
  std::string id;
  std::string sessionId;
  MeetingItemKind kind = MeetingItemKind::action;
  std::string text;
  std::string owner;    // empty when unknown
  std::string dueDate;  // free text, empty when unknown
  bool done = false;
  bool reviewed = false;                  // confirmed by the user
  std::vector<std::uint32_t> references;  // transcript turn numbers
  std::int64_t updatedAt = 0;

  bool operator==(const MeetingItem&) const = default;
};
PARLUNE_RECORD(MeetingItem, id, sessionId, kind, text, owner, dueDate, done, reviewed, references, updatedAt)

// One element of the array an AI answer carries between its meeting-item markers.
struct Suggestion {
  MeetingItemKind kind = MeetingItemKind::action;
  std::string text;
  std::string owner;
  std::string dueDate;
  std::vector<std::uint32_t> references;

  bool operator==(const Suggestion&) const = default;
};
PARLUNE_RECORD(Suggestion, kind, text, owner, dueDate, references)
// Unknown keys are ignored: one extra key from the model must not discard
// every suggestion of an answer.
constexpr records::Rules json_rules(const Suggestion*) { return {.defaulted = {"owner", "dueDate"}}; }

}  // namespace parlune::productivity
