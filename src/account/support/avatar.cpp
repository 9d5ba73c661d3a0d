/*
 * Fetches the signed-in user's picture and returns it as a data URL. The account lock is taken
 * twice: first to copy the address, user id, client and limit, then after the download to confirm
 * that the same user is still signed in. Between the two, the address is checked and the reply is
 * read piece by piece under a size limit. An empty optional means there is no picture to show;
 * errors are kept for the account, an unreadable address and the transfer.
 */
#include "account/support/avatar.h"

#include <openssl/evp.h>

#include <array>

#include "account/account_error.h"
#include "account/account_session.h"
#include "net/url.h"
#include "net/whatwg_url.h"

namespace parlune::account {
namespace {

constexpr std::array<std::string_view, 3> kAvatarTypes = {"image/png", "image/jpeg", "image/webp"};

// The host itself or a subdomain. The byte before the suffix must be a dot, so a longer name that
// just ends in the same letters fails; the size test keeps that index from going below zero.
bool on_image_host(std::string_view host) {
  return host == kAvatarHost || (host.size() > kAvatarHost.size() && host.ends_with(kAvatarHost) &&
                                 host[host.size() - kAvatarHost.size() - 1] == '.');
}

bool visible_ascii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

// The Content-Type up to its first ";", unchanged; none when absent or not visible ASCII.
std::optional<std::string> picture_type(const net::Headers& headers) {
  const auto value = headers.get("Content-Type");
  if (!value || !visible_ascii(*value)) return std::nullopt;
  // Without a ";" find gives npos and substr keeps the whole value. "image/png; q=1" becomes
  // "image/png", while "Image/PNG" matches nothing, as case counts.
  std::string type(value->substr(0, value->find(';')));
  for (const auto known : kAvatarTypes) {
    if (type == known) return type;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> declared_length(const net::Headers& headers) {
  const auto value = headers.get("Content-Length");
  if (!value || value->empty()) return std::nullopt;
  std::uint64_t length = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    // Saturates, so a huge length cannot wrap round to a small one: of twenty nines the first
    // nineteen still fit, and the twentieth returns UINT64_MAX.
    if (length > (UINT64_MAX - 9) / 10) return UINT64_MAX;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return length;
}

std::string base64(std::string_view bytes) {
  // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock writes: 5
  // bytes need 9, and the resize then drops the NUL to leave 8.
  std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  encoded.resize(static_cast<std::size_t>(written));
  return encoded;
}

}  // namespace

Result<std::optional<std::string>, lib::AppError> account_avatar(AccountState& state) {
  std::string address;
  std::string user_id;
  std::shared_ptr<const net::HttpClient> client;
  std::chrono::milliseconds limit{};
  {
    auto held = lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    // Only the outcome matters here; the picture request carries no token.
    if (auto bearer = refresh_access_token(**held); !bearer) return unexpected(std::move(bearer.error()));
    if (!(*held)->session) return unexpected(account_error(AccountErrorKind::SignedOut));
    // A reference into the locked data, so what the download needs is copied before the block
    // ends.
    const auto& stored = (*held)->session->stored;
    if (!stored.avatar_url) return std::optional<std::string>{};
    address = *stored.avatar_url;
    user_id = stored.user_id;
    client = (*held)->client;
    limit = (*held)->limits.avatar;
  }

  const auto url = net::parse_web_url(address);
  if (!url) return unexpected(account_error(AccountErrorKind::Response));
  const auto normalised = net::parse_url(address);
  // An address outside these rules counts as no picture, not as an error.
  if (url->scheme != "https" || !on_image_host(url->host) || url->port || !url->username.empty() || url->password ||
      !normalised || normalised->text.size() > kMaxAvatarAddressBytes) {
    return std::optional<std::string>{};
  }

  net::Request request;
  request.url = normalised->text;
  request.timeouts.total = limit;
  std::optional<std::string> type;
  std::string picture;
  bool acceptable = true;
  const auto head =
      client->stream(request, net::StreamHandler{.on_head =
                                                     [&](const net::ResponseHead& answer) {
                                                       const auto length = declared_length(answer.headers);
                                                       type = picture_type(answer.headers);
                                                       // A missing length is let through, since on_body
                                                       // counts the bytes itself.
                                                       acceptable = answer.status >= 200 && answer.status <= 299 &&
                                                                    type && !(length && *length > kMaxAvatarBytes);
                                                       return acceptable;
                                                     },
                                                 .on_body =
                                                     [&](std::string_view piece) {
                                                       // Tested before the append, so picture never grows
                                                       // past the limit; exactly the limit is accepted.
                                                       if (picture.size() + piece.size() > kMaxAvatarBytes) {
                                                         acceptable = false;
                                                         return false;
                                                       }
                                                       picture.append(piece);
                                                       return true;
                                                     }});
  if (!head) return unexpected(account_error(AccountErrorKind::Network));
  if (!acceptable) return std::optional<std::string>{};

  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  // Another account may have signed in during the download; its user must not get this picture.
  if (!(*held)->session || (*held)->session->stored.user_id != user_id) return std::optional<std::string>{};
  return std::optional<std::string>{"data:" + *type + ";base64," + base64(picture)};
}

}  // namespace parlune::account
