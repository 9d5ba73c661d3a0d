// Standard Base64 (RFC 4648 alphabet, "=" padding), as data URLs carry it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parlune::base {

std::string base64_encode(std::string_view bytes);

// Only the canonical form decodes: padding required, no spaces, no bits left
// over in the last character. "" gives no bytes.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace parlune::base
