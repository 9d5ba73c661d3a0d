// One transcript line of a session as the community-sharing request sends it.
// It goes out through an in-memory value, so its keys read at, channel, text, turn.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::account {

struct TranscriptLine {
  std::uint32_t turn = 0;
  std::string channel;  // "microphone" or "system"
  std::string text;
  std::int64_t at = 0;  // Unix milliseconds

  bool operator==(const TranscriptLine&) const = default;
};
PARLUNE_RECORD(TranscriptLine, turn, channel, text, at)

}  // namespace parlune::account
