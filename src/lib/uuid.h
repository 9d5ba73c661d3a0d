// Random version-4 UUIDs in their 36-character lowercase hyphenated form, the
// ids of requests, segments and records.
#pragma once

#include <string>

namespace parlune::lib {

std::string new_uuid_v4();

}  // namespace parlune::lib
