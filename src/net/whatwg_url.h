// A reader of http and https URLs by the WHATWG URL Standard, the form
// browsers accept: it trims, reads "\" as "/", splits the user information at
// the last "@", reads IPv4 number forms and IPv6 addresses and maps domains to
// ASCII (UTS #46). curl's RFC 3986 reader (net/url.h) differs on all of these.
// Every other scheme is read only as far as its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlune::net {

struct WebUrl {
  std::string scheme;    // lower case
  std::string username;  // as written (not decoded)
  std::optional<std::string> password;
  std::string host;                     // serialised: ASCII domain, dotted IPv4, or [IPv6]
  std::optional<std::uint16_t> port;    // none for the scheme's default port
  std::string path;                     // as written, "\" read as "/"; "/" when there is none
  std::optional<std::string> query;     // after "?", as written
  std::optional<std::string> fragment;  // after "#", as written
};

// Nothing when the text is no absolute URL, or when its scheme is neither
// http nor https (such URLs are not read further).
std::optional<WebUrl> parse_web_url(std::string_view text);

// The URL as a browser writes it back: scheme, "//", the user information when
// there is any, host, port, then path, query and fragment with the bytes their
// parts may not hold percent-encoded. Read again, it is the same URL.
std::string web_url_text(const WebUrl& url);

}  // namespace parlune::net
