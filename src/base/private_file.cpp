/*
 * Creates the folder and the file through direct system calls, so that the mode and the refusal of
 * a taken name apply in the very call that creates the entry.
 */
#include "base/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace parlune::base {
namespace {

std::string system_text(int error) { return std::strerror(error); }

}  // namespace

Result<std::filesystem::path, std::string> make_private_folder(const std::filesystem::path& parent,
                                                               std::string_view prefix) {
  // Makes one level only: a missing grandparent is an error, and a parent that exists keeps its
  // mode.
  if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return unexpected(system_text(errno));
  // mkdtemp writes the chosen name over the six X's, so this must be a writable string.
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return unexpected(system_text(errno));
  return std::filesystem::path(pattern);
}

Result<void, std::string> write_new_private_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return unexpected(system_text(errno));
  // Takes the error as a value, since close and unlink may change errno.
  auto fail = [&](int error) -> Result<void, std::string> {
    ::close(fd);
    ::unlink(file.c_str());
    return unexpected(system_text(error));
  };
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return fail(errno);
  // Linux releases the descriptor even when close fails, so it is not closed again.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(file.c_str());
    return unexpected(system_text(error));
  }
  return {};
}

}  // namespace parlune::base
