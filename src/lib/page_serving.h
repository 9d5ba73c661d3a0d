// Serving the embedded page files: the path fall-backs, the Brotli streams
// decoded, the content type, and for HTML the content-security policy built
// per response from the configured one and the page scripts' hashes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/embedded_pages.h"
#include "platform/page_call.h"

namespace parlune::lib {

// Placeholders a page may hold; each is replaced by a fresh nonce per response.
inline constexpr std::string_view kScriptNoncePlaceholder = "__PARLUNE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__PARLUNE_STYLE_NONCE__";

struct PageTable {
  std::span<const pages::EmbeddedPage> files;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'"
};

// The table built into the program.
PageTable embedded_page_table();

// `request_path` as asked ("/settings", "/", "/practice.html?plan=…"): the path,
// the path + ".html", the path + "/index.html", else "/index.html".
Result<platform::ServedPage, std::string> serve_page(const PageTable& table, std::string_view configured_csp,
                                                     std::string_view request_path);

// The policy of one HTML response; replaces the nonce placeholders in `page`.
std::string page_csp(std::string_view configured_csp, std::string& page,
                     std::span<const std::string_view> script_hashes);

// One Brotli stream decoded; the error text when it is not one.
Result<std::string, std::string> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace parlune::lib
