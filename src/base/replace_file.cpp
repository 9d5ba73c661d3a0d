/*
 * Resolves links first, then writes the bytes to a new temporary file in the resolved target's
 * folder and renames it into place. Each step after the temporary file is opened runs only while
 * `failure` is empty, except the close, and one exit at the end removes the temporary file.
 * Syncing the folder comes last and its result is not reported, because the new file is already in
 * place by then.
 */
#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace parlune::base {
namespace {

// Reads errno, so call it straight after the failing step, before another call can change it.
std::string system_text(std::string_view step) { return std::string(step) + ": " + std::strerror(errno); }

// Follows a chain of links to the file they name, so the rename replaces that file.
Result<std::filesystem::path, std::string> resolve_links(const std::filesystem::path& target) {
  std::filesystem::path path = target;
  // The limit ends a cycle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    // A path that does not exist is no link either, so a new file, or the missing target of a
    // link, is returned as the path to create.
    if (!std::filesystem::is_symlink(path, error)) return path;
    auto next = std::filesystem::read_symlink(path, error);
    if (error) return unexpected("read link: " + error.message());
    // A relative link counts from its own folder: /a/x pointing to b/y gives /a/b/y.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return unexpected(std::string("too many levels of symbolic links"));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<void, std::string> replace_file(const std::filesystem::path& requested, std::string_view bytes) {
  auto target = resolve_links(requested);
  if (!target) return unexpected(std::move(target.error()));
  struct stat existing {};
  const bool exists = ::stat(target->c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return unexpected(std::string("not a regular file"));
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;

  // The temporary file shares the target's folder because rename cannot cross file systems; a bare
  // file name has no parent path and means the current folder.
  const auto folder = target->has_parent_path() ? target->parent_path() : std::filesystem::path(".");
  std::random_device random;
  std::filesystem::path temporary;
  int fd = -1;
  // Only a name already taken is tried again, with a new random number.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = folder / ("." + target->filename().string() + "." + std::to_string(random()) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return unexpected(system_text("create"));
  }
  if (fd < 0) return unexpected(std::string("no free temporary name"));

  std::string failure;
  // An existing file's mode is kept whatever the umask says.
  if (exists && ::fchmod(fd, mode) != 0) failure = system_text("chmod");
  if (failure.empty() && !write_all(fd, bytes)) failure = system_text("write");
  if (failure.empty() && ::fsync(fd) != 0) failure = system_text("fsync");
  // close stands first in the condition so that it runs after an earlier failure too, whose text
  // is then kept.
  if (::close(fd) != 0 && failure.empty()) failure = system_text("close");
  if (failure.empty() && ::rename(temporary.c_str(), target->c_str()) != 0) failure = system_text("rename");
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    return unexpected(std::move(failure));
  }
  // The rename itself reaches the disk with the folder.
  if (const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

}  // namespace parlune::base
