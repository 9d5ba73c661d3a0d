/*
 * Compares locale tags byte for byte, so "en-us" or a bare "en" gives no language.
 */
#include "lib/interface_language.h"

namespace parlune::lib {

std::optional<Language> language_of_locale(std::string_view locale) {
  if (locale == "id-ID") return Language::Indonesian;
  if (locale == "en-US") return Language::English;
  return std::nullopt;
}

}  // namespace parlune::lib
