/*
 * Reads a file into a string under a size limit, with or without demanding a regular file. Both
 * entry points open the file and hand the descriptor to one helper, which closes it on success and
 * failure alike.
 */
#include "base/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parlune::base {
namespace {

// Reads the open descriptor up to limit + 1 bytes and closes it; errno's text on failure.
Result<std::string, std::string> read_and_close(int fd, std::size_t limit) {
  // The extra byte lets the caller recognise an oversized file: a result longer than `limit` means
  // there was more.
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    // A signal interrupted the read before it delivered anything, so it is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first because `close` may change `errno`.
      const int error = errno;
      ::close(fd);
      return unexpected(std::string(std::strerror(error)));
    }
    if (got == 0) break;
    // A read may deliver less than was asked, so the loop goes on until the buffer is full or the
    // file ends.
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

}  // namespace

Result<std::string, std::string> read_at_most(const std::filesystem::path& file, std::size_t limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unexpected(std::string(std::strerror(errno)));
  return read_and_close(fd, limit);
}

Result<std::string, FileReadError> read_regular_at_most(const std::filesystem::path& file, std::size_t limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return unexpected(FileReadError{FileReadError::Stage::Open, std::strerror(errno)});
  struct stat status {};
  // A failing `fstat` is reported as not regular too.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return unexpected(FileReadError{FileReadError::Stage::NotRegular, "not a regular file"});
  }
  auto bytes = read_and_close(fd, limit);
  if (!bytes) return unexpected(FileReadError{FileReadError::Stage::Read, std::move(bytes.error())});
  return std::move(*bytes);
}

}  // namespace parlune::base
