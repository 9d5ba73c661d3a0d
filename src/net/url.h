// Absolute URLs read the way the HTTP client reads them: the parts that checks
// look at, and the normalised text that goes out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::net {

struct Url {
  std::string scheme;               // lower case
  std::string host;                 // empty when the URL has none
  std::optional<std::string> user;  // present when the URL names one, even an empty one
  std::optional<std::string> password;
  std::optional<std::string> port;  // as written; nothing when the URL names none
  std::string path;                 // "/" when the URL has none
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::string text;  // the normalised form
};

// Nothing when the text is not an absolute URL.
std::optional<Url> parse_url(std::string_view text);

// The text with every byte but A-Z, a-z, 0-9 and "-._~" written as %XX, fit to
// stand as one query value.
std::string percent_encode(std::string_view text);

}  // namespace parlune::net
