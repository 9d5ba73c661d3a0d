// The answer of /v1/auth/google-start: the address that begins a Google sign-in.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::account {

struct Start {
  std::string url;

  bool operator==(const Start&) const = default;
};
PARLUNE_RECORD(Start, url)

}  // namespace parlune::account
