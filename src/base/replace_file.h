// Writing a whole file so that it is either the old one or the new one: a
// temporary file beside the target, flushed to disk, then renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::base {

// A symbolic link is written through (its target is replaced); an existing
// file keeps its mode. On failure the target is untouched and no temporary
// file is left; the error is the system's text.
Result<void, std::string> replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace parlune::base
