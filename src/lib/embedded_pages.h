// The page files built into the program: path, content type and the file as
// one Brotli stream, plus the CSP sources naming the six page scripts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace parlune::pages {

struct EmbeddedPage {
  std::string_view path;          // "/index.html", "/assets/main-1a2b3c4d.js", ...
  std::string_view content_type;  // "text/html", "text/javascript", "text/css", ...
  std::span<const std::uint8_t> brotli;
};

// The 19 files, sorted by path.
std::span<const EmbeddedPage> embedded_pages();

// "'sha256-<base64>'" for each of the six scripts, in path order.
std::span<const std::string_view> script_hashes();

}  // namespace parlune::pages
