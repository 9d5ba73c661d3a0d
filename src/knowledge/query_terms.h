// The search terms of a text: runs of letters and digits, lower-cased, without
// stop words, with English and Indonesian business words folded together.
// The console tool links this unchanged, so its recall figures stay comparable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::knowledge {

// Letters and digits by the Unicode properties (Alphabetic, Nd, Nl, No).
bool is_term_char(char32_t c);

// The term one token yields, or none when it is too short or a stop word.
// `chars` is the token's length in characters.
std::optional<std::string> term_of_token(std::string_view token, std::size_t chars);

// The terms in the order of their tokens, repetitions kept.
std::vector<std::string> query_terms(std::string_view text);

}  // namespace parlune::knowledge
