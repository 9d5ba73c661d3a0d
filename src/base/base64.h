// Standard Base64 (RFC 4648 alphabet, "=" padding), as data URLs carry it.
#pragma once

#include <string>
#include <string_view>

namespace parlune::base {

std::string base64_encode(std::string_view bytes);

}  // namespace parlune::base
