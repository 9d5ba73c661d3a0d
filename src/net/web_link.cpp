/*
 * Screens a link's raw bytes first, then judges the parts parse_url found, and gives every refusal
 * the same text.
 */
#include "net/web_link.h"

#include "net/url.h"

namespace parlune::net {
namespace {

// C0 controls, DEL, and the C1 controls U+0080..U+009F (UTF-8 C2 80..C2 9F).
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // The second byte decides: C2 85 is a control character, while C2 A0, a no-break space,
    // passes.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

Result<std::string, std::string> checked_web_link(std::string_view link) {
  const auto refused = unexpected(std::string(kInvalidWebLink));
  if (link.size() > kMaxWebLinkBytes || has_control_character(link)) return refused;
  const auto url = parse_url(link);
  if (!url || url->scheme != "https" || url->host.empty()) return refused;
  // An empty user name passes, but a password is refused even when empty.
  if ((url->user && !url->user->empty()) || url->password) return refused;
  return url->text;
}

}  // namespace parlune::net
