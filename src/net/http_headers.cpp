/*
 * Folds ASCII letters only when comparing names, so a lookup does not depend on the locale.
 */
#include "net/http_headers.h"

#include <algorithm>

#include "base/wipe_secret.h"

namespace parlune::net {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

// Values are overwritten before clear(), which would free their strings with the bytes still in
// them.
void Headers::wipe() {
  for (auto& field : fields_) base::wipe_secret(field.second);
  fields_.clear();
}

bool is_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](char c) { return (c >= 0x21 && c <= 0x7e) || c == ' ' || c == '\t'; });
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
  for (const auto& [field_name, value] : fields_) {
    // The view points into the stored string, so it holds only until the fields change or go.
    if (same_name(field_name, name)) return value;
  }
  return std::nullopt;
}

}  // namespace parlune::net
