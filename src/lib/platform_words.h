// The texts that name this platform's own parts, read from the table the pages
// share (compiled in at build time): this build's column, in one language.
#pragma once

#include <string>
#include <string_view>

#include "lib/interface_language.h"

namespace parlune::lib {

// The word's text; the empty text for a word the table does not hold.
const std::string& platform_word(std::string_view word, Language language);

}  // namespace parlune::lib
