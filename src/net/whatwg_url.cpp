/*
 * Reads http and https addresses leniently, as browsers do, and writes them back as text.
 * parse_web_url cleans the input, then cuts it from left to right into scheme, authority and tail.
 * The host goes through parse_host, which takes a bracketed IPv6 address, a domain name or an IPv4
 * address in any of its number forms. Path, query and fragment stay unencoded in WebUrl;
 * web_url_text encodes them on the way out.
 */
#include "net/whatwg_url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace parlune::net {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked is_ascii_hex. Setting bit 0x20 folds capitals to lower case, so 'F'
// becomes 'f' and gives 15.
int hex_value(char c) { return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string cleaned(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  for (char c : text.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it stays as it is; in a host, parse_host then refuses it.
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex(text[i + 1]) && is_ascii_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Applied after decoding, so a host such as "a%2Fb", which decodes to "a/b", is refused here.
bool is_forbidden_domain_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  switch (c) {
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '%': return true;
    default: return false;
  }
}

// One part of an IPv4 address in decimal, octal (leading 0) or hex (0x).
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" counts as zero. A single "0" never gets here, as it is too short for either
  // prefix.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
    if (radix != 16 && is_ascii_digit(c) && c - '0' < radix) digit = c - '0';
    // A digit outside the radix spoils the part: "08" is read as octal and refused.
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // The cap lies above every limit ipv4_host checks and keeps the next multiplication within 64
    // bits, however long the part is.
    if (value > 0xFFFFFFFFull * 256) value = 0xFFFFFFFFull * 256;  // too large either way
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  for (std::size_t begin = 0;;) {
    const auto dot = host.find('.', begin);
    // Empty parts are kept: "1.2." gives "1", "2" and "". Even an empty host gives one part, so
    // callers may use back().
    parts.push_back(host.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin));
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  return parts;
}

// Decides whether a host has to be an IPv4 address. Only the last part counts, after one trailing
// dot is dropped: "a.0x1f" does, "1.2.com" does not.
bool ends_in_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const auto last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X');
}

std::optional<std::string> ipv4_host(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills all the bytes the others leave. With two parts it may use three bytes, so
  // it must be below 2^24.
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The IPv6 parser of the standard; the address is only validated.
bool is_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t i = 0;
  // Reads past the end give NUL, which is neither a hex digit, a dot nor a colon, so lookahead
  // needs no bounds check.
  const auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
  if (at(0) == ':') {
    if (at(1) != ':') return false;
    i = 2;
    // The "::" takes one of the eight pieces. Later code asks only whether compress is set, never
    // where it stands.
    compress = ++piece;
  }
  while (i < input.size()) {
    // Also keeps the writes below inside the array.
    if (piece == 8) return false;
    if (input[i] == ':') {
      // A second "::" would leave the length of both gaps open.
      if (compress) return false;
      ++i;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex(at(i))) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(input[i]));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      if (length == 0) return false;
      // The digits just read as hex belong to an embedded IPv4 address, so they are read again as
      // decimal.
      i -= length;
      // The IPv4 tail fills two pieces, so at most six may come before it.
      if (piece > 6) return false;
      std::size_t numbers_seen = 0;
      while (i < input.size()) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (input[i] == '.' && numbers_seen < 4) {
            ++i;
          } else {
            return false;
          }
        }
        if (!is_ascii_digit(at(i))) return false;
        while (is_ascii_digit(at(i))) {
          const std::uint32_t digit = static_cast<std::uint32_t>(input[i] - '0');
          if (!ipv4_piece) {
            ipv4_piece = digit;
          } else if (*ipv4_piece == 0) {
            return false;
          } else {
            ipv4_piece = *ipv4_piece * 10 + digit;
          }
          if (*ipv4_piece > 255) return false;
          ++i;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        // Two decimal numbers make one 16-bit piece: 1 and 2 give 0x0102.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return false;
      break;
    }
    if (at(i) == ':') {
      ++i;
      // A single colon must be followed by something, so "1:" fails.
      if (i >= input.size()) return false;
    } else if (i < input.size()) {
      // Catches a fifth hex digit as well as any foreign character.
      return false;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Without a "::" all eight pieces must have been written out.
  return compress || piece == 8;
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  // Opened once and shared by all calls. A failed opening is kept too, and every later call then
  // returns nothing.
  static UIDNA* const idna =
      uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
  if (idna == nullptr) return std::nullopt;
  status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  // If the result does not fit, ICU reports an overflow in status and the host is refused.
  std::string out(domain.size() * 4 + 64, '\0');
  const auto length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                                             static_cast<std::int32_t>(out.size()), &info, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // No hyphen and no DNS length checks.
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  // Faults in the name itself arrive in info.errors, not in status, so both need checking.
  if ((info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  // A name made only of characters the mapping removes, such as soft hyphens, ends up empty.
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.empty()) return std::nullopt;
  if (input.front() == '[') {
    if (input.back() != ']' || input.size() < 2 || !is_ipv6(input.substr(1, input.size() - 2))) return std::nullopt;
    // The brackets stay in the host, so web_url_text can put a port straight after it.
    return std::string(input);
  }
  // Decoding comes first, so that escaped UTF-8 bytes reach the IDNA mapping as characters.
  const auto ascii = domain_to_ascii(percent_decoded(input));
  if (!ascii) return std::nullopt;
  for (char c : *ascii) {
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_number(*ascii)) return ipv4_host(*ascii);
  return ascii;
}

// Appends part, each byte of it that a URL may not hold as it is written as %XX.
void append_encoded(std::string& out, std::string_view part, std::string_view also_encoded) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    // '%' is in none of the lists passed in, so an escape already in the text, such as "%20", is
    // not encoded twice.
    if (byte <= 0x20 || byte >= 0x7F || also_encoded.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string web_url_text(const WebUrl& url) {
  std::string text = url.scheme + "://";
  // A password without a user name still needs the '@', as in ":pw@host".
  if (!url.username.empty() || url.password) {
    text += url.username;
    if (url.password) text += ':' + *url.password;
    text += '@';
  }
  text += url.host;
  if (url.port) text += ':' + std::to_string(*url.port);
  // A raw '?' or '#' in the path would start a query or fragment when the text is read again.
  append_encoded(text, url.path, "\"<>`{}?#");
  if (url.query) {
    text += '?';
    append_encoded(text, *url.query, "\"<>'#");
  }
  if (url.fragment) {
    text += '#';
    append_encoded(text, *url.fragment, "\"<>`");
  }
  return text;
}

std::optional<WebUrl> parse_web_url(std::string_view text) {
  const std::string input = cleaned(text);
  std::string_view rest = input;
  if (rest.empty() || !is_ascii_alpha(rest[0])) return std::nullopt;
  std::size_t colon = 0;
  while (colon < rest.size() && (is_ascii_alpha(rest[colon]) || is_ascii_digit(rest[colon]) || rest[colon] == '+' ||
                                 rest[colon] == '-' || rest[colon] == '.')) {
    ++colon;
  }
  if (colon == rest.size() || rest[colon] != ':') return std::nullopt;
  WebUrl url;
  for (char c : rest.substr(0, colon)) url.scheme += static_cast<char>(is_ascii_alpha(c) ? (c | 0x20) : c);
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  rest.remove_prefix(colon + 1);
  // Special schemes ignore any run of slashes and backslashes before the authority.
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const auto authority_end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authority_end);
  // The last '@' ends the user info, so in "a@b@host" the host is "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    // The first colon splits, so a password may hold more: "u:p:q" gives "p:q".
    const auto split = userinfo.find(':');
    url.username = std::string(userinfo.substr(0, split));
    if (split != std::string_view::npos) url.password = std::string(userinfo.substr(split + 1));
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
  }
  std::string_view host = authority;
  bool inside_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    // Colons inside brackets belong to the IPv6 address: "[::1]:8080" splits only at the last one.
    if (authority[i] == '[') inside_brackets = true;
    if (authority[i] == ']') inside_brackets = false;
    if (authority[i] == ':' && !inside_brackets) {
      host = authority.substr(0, i);
      const std::string_view port = authority.substr(i + 1);
      if (!std::all_of(port.begin(), port.end(), is_ascii_digit)) return std::nullopt;
      // A colon with no digits after it counts as no port.
      if (!port.empty()) {
        std::uint32_t value = 0;
        for (char c : port) {
          value = value * 10 + static_cast<std::uint32_t>(c - '0');
          // Checked at each digit, so value cannot overflow, while leading zeros pass: "00080" is
          // 80.
          if (value > 65535) return std::nullopt;
        }
        const std::uint32_t default_port = url.scheme == "http" ? 80 : 443;
        if (value != default_port) url.port = static_cast<std::uint16_t>(value);
      }
      break;
    }
  }
  auto parsed = parse_host(host);
  if (!parsed) return std::nullopt;
  url.host = std::move(*parsed);
  if (authority_end != std::string_view::npos) {
    std::string_view tail = rest.substr(authority_end);
    // The fragment is cut off before the query, because a '?' after '#' belongs to the fragment:
    // "/a#b?c" has no query.
    if (const auto hash = tail.find('#'); hash != std::string_view::npos) {
      url.fragment = std::string(tail.substr(hash + 1));
      tail = tail.substr(0, hash);
    }
    if (const auto question = tail.find('?'); question != std::string_view::npos) {
      url.query = std::string(tail.substr(question + 1));
      tail = tail.substr(0, question);
    }
    // Backslashes become slashes in the path alone; query and fragment are already cut off and
    // keep theirs.
    for (char c : tail) url.path += c == '\\' ? '/' : c;
  }
  if (url.path.empty()) url.path = "/";
  // An empty password is no password.
  if (url.password && url.password->empty()) url.password.reset();
  return url;
}

}  // namespace parlune::net
