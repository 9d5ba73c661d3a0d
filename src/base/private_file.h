// Files only this user can reach, for bytes that must not be swapped before
// they are used: a new folder of mode 0700 and a new file of mode 0600 in it,
// never following a symbolic link and never reusing a name that exists.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::base {

// A new folder "<parent>/<prefix>XXXXXX" (parent created 0700 when missing).
Result<std::filesystem::path, std::string> make_private_folder(const std::filesystem::path& parent,
                                                               std::string_view prefix);

// Creates the file (it must not exist, and a link in its place is refused),
// writes the bytes and flushes them to disk. A failure removes what it created.
Result<void, std::string> write_new_private_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace parlune::base
