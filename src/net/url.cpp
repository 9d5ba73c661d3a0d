/*
 * Hands URL parsing to libcurl's URL API and copies the parts into a Url. The host is lowered and
 * written back into the handle before the whole text is read, so host and text agree. The percent
 * encoder stands apart and works byte by byte.
 */
#include "net/url.h"

#include <curl/curl.h>

#include <memory>
#include <new>

namespace parlune::net {
namespace {

using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The part's text; nothing when the URL does not have it.
std::optional<std::string> part_of(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string copy(text);
  // libcurl allocated the text, so it goes back through curl_free once copied.
  curl_free(text);
  return copy;
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  // c_str() below would end at a NUL, and only the start of the text would be checked.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Handle handle(curl_url(), &curl_url_cleanup);
  if (!handle) throw std::bad_alloc();
  const std::string copy(text);
  // The flag lets schemes libcurl cannot transfer parse too, so callers have to check the scheme
  // themselves.
  if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  // Host names compare without case; the normalised form writes them in lower case.
  auto host = part_of(handle.get(), CURLUPART_HOST).value_or("");
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!host.empty() && curl_url_set(handle.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = part_of(handle.get(), CURLUPART_SCHEME);
  auto normalised = part_of(handle.get(), CURLUPART_URL);
  if (!scheme || !normalised) return std::nullopt;
  return Url{
      .scheme = std::move(*scheme),
      .host = std::move(host),
      .user = part_of(handle.get(), CURLUPART_USER),
      .password = part_of(handle.get(), CURLUPART_PASSWORD),
      .port = part_of(handle.get(), CURLUPART_PORT),
      .path = part_of(handle.get(), CURLUPART_PATH).value_or("/"),
      .query = part_of(handle.get(), CURLUPART_QUERY),
      .fragment = part_of(handle.get(), CURLUPART_FRAGMENT),
      .text = std::move(*normalised),
  };
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // As unsigned char, bytes from 0x80 up stay positive and index kHex correctly: 0xC3 gives "%C3".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace parlune::net
