// The answer of the managed transcription endpoint /v1/ai/transcriptions.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::account {

struct Text {
  std::string text;

  bool operator==(const Text&) const = default;
};
PARLUNE_RECORD(Text, text)

}  // namespace parlune::account
