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

// Why read_regular_at_most gave no bytes.
struct FileReadError {
  enum class Stage { Open, NotRegular, Read };
  Stage stage;
  std::string text;  // the system's text
};

// The same for a file that must be a regular one (links followed). The name is
// looked up once: opened without blocking, so a FIFO or device put in the
// file's place cannot hold the reader, and checked through the descriptor.
Result<std::string, FileReadError> read_regular_at_most(const std::filesystem::path& file, std::size_t limit);

}  // namespace parlune::base
