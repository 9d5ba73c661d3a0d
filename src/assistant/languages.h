// The names the assistant configuration may use: the 81 languages with the
// two-letter codes that speech-to-text requests carry, and the coding languages.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace parlune::assistant {

struct Language {
  std::string_view name;
  std::string_view code;
};

// In table order; "Mandarin" is zh, "Javanese" jw.
const std::array<Language, 81>& language_table();

inline constexpr std::array<std::string_view, 9> kCodingLanguages = {
    "Python", "JavaScript", "TypeScript", "Rust", "Java", "C++", "C#", "Go", "SQL"};

// The code of the row whose name equals the text byte for byte.
std::optional<std::string_view> language_code(std::string_view name);

bool is_coding_language(std::string_view name);

}  // namespace parlune::assistant
