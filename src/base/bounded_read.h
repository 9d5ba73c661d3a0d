// Reading a whole file that must stay under a limit: never more than one byte
// past it is read, so an oversized file costs no more than the limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace parlune::base {

// Up to limit + 1 bytes of the file; the error is the system's text (strerror).
Result<std::string, std::string> read_at_most(const std::filesystem::path& file, std::size_t limit);

}  // namespace parlune::base
