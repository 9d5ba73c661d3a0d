// One message of a chat request to an AI service. It leaves the program through
// an in-memory value (records::to_value), so its keys read `content`, `role`.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::ai {

struct ChatMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;

  bool operator==(const ChatMessage&) const = default;
};
PARLUNE_RECORD(ChatMessage, role, content)

}  // namespace parlune::ai
