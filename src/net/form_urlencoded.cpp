/*
 * Splits a query at each '&' and each piece at its first '=', then decodes the two sides
 * separately. Decoding comes last, so an escaped %26 or %3D lands inside a name or value and does
 * not split it.
 */
#include "net/form_urlencoded.h"

namespace parlune::net {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape with a bad or missing digit stays as written: "%41" becomes "A" (4 * 16 + 1 = 65),
// while "%4" and "%zz" pass through.
std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    pairs.emplace_back(decode(part.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : decode(part.substr(eq + 1)));
  }
  return pairs;
}

}  // namespace parlune::net
