/*
 * Strips surrounding white space from an address and puts it through a few shape checks that share
 * one error, and compares two addresses for a caller that must tell whether they are the same.
 */
#include "account/email_address.h"

#include "account/account_error.h"
#include "base/unicode_text.h"

namespace parlune::account {
namespace {

bool has_space_or_control(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::next_char(text, pos);
    if (base::is_unicode_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Result<std::string, lib::AppError> validate_email(std::string_view text) {
  const auto invalid = unexpected(account_error(AccountErrorKind::Email));
  const auto address = base::trim_unicode_space(text);
  const auto at = address.find('@');
  // The first "@" splits the address. "@b.c" fails with at 0 and "a@" with at + 1 equal to its
  // size 2, so the domain below is never empty.
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return invalid;
  const auto domain = address.substr(at + 1);
  if (address.size() > kMaxEmailBytes) return invalid;
  if (domain.find('.') == std::string_view::npos) return invalid;
  if (has_space_or_control(address)) return invalid;
  // The split was at the first "@", so a second one can only be in the domain.
  if (domain.find('@') != std::string_view::npos) return invalid;
  return std::string(address);
}

bool same_address_ignoring_ascii_case(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (ascii_lower(left[i]) != ascii_lower(right[i])) return false;
  }
  return true;
}

}  // namespace parlune::account
