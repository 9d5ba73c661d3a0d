/*
 * Parses accelerator text such as "Ctrl+Alt+Space" into modifier bits and one key code.
 * parse_combo cuts the text at each "+", trims and lowers each token, and tries it as a modifier
 * and then as a key. Modifiers must come before the key, and exactly one key is required.
 */
#include "os/shortcuts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace parlune::os {
namespace {

// The parameter is an unsigned char because tolower is undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// Returns 0 for a name that is no modifier, which sends the token on to key_of. "cmdorctrl" means
// Control here, while "cmd" means Super.
std::uint32_t modifier_of(const std::string& name) {
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol") {
    return platform::kControl;
  }
  if (name == "alt" || name == "option") return platform::kAlt;
  if (name == "shift") return platform::kShift;
  if (name == "super" || name == "meta" || name == "cmd" || name == "command") return platform::kSuper;
  return 0;
}

// Spellings are in lower case because they are compared with lowered tokens. "plus" is a word
// since the "+" sign itself separates tokens.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kNamedKeys{{
    {"space", "Space"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"up", "ArrowUp"},
    {"down", "ArrowDown"},
    {"left", "ArrowLeft"},
    {"right", "ArrowRight"},
    {"arrowup", "ArrowUp"},
    {"arrowdown", "ArrowDown"},
    {"arrowleft", "ArrowLeft"},
    {"arrowright", "ArrowRight"},
    {"enter", "Enter"},
    {"return", "Enter"},
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"]", "BracketRight"},
    {"[", "BracketLeft"},
    {"=", "Equal"},
    {"-", "Minus"},
    {",", "Comma"},
    {".", "Period"},
    {"/", "Slash"},
    {"\\", "Backslash"},
    {";", "Semicolon"},
    {"'", "Quote"},
    {"`", "Backquote"},
    {"plus", "Equal"},
    {"bracketright", "BracketRight"},
    {"bracketleft", "BracketLeft"},
    {"equal", "Equal"},
    {"minus", "Minus"},
    {"comma", "Comma"},
    {"period", "Period"},
    {"slash", "Slash"},
}};

// Returns an empty string for an unknown name. Examples: "a" gives "KeyA", "7" gives "Digit7",
// "esc" gives "Escape".
std::string key_of(const std::string& name) {
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    return std::string("Key") + static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return "Digit" + name;
  // A lone "f" was already taken as a letter. At most two digits follow, so stoi cannot overflow;
  // "f05" becomes "F5", and "f25" falls through to the table and is not found.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  for (const auto& [spelling, code] : kNamedKeys) {
    if (spelling == name) return std::string(code);
  }
  return {};
}

}  // namespace

Result<platform::Shortcut, std::string> parse_combo(std::string_view text) {
  if (trimmed(text).empty()) return unexpected(std::string("empty shortcut"));
  platform::Shortcut shortcut;
  bool have_key = false;
  std::size_t start = 0;
  // The test includes the end of the text so that a trailing "+" is noticed: "Ctrl+" has size 5,
  // start becomes 5, and the empty token is refused. After "Ctrl" alone start is 5 with size 4,
  // and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string token = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (token.empty()) return unexpected("unexpected empty token in shortcut \"" + std::string(text) + "\"");
    const std::string name = lower(token);
    if (const auto modifier = modifier_of(name); modifier != 0) {
      if (have_key) return unexpected("modifier \"" + token + "\" after the key");
      // Naming a modifier twice just sets the same bit again.
      shortcut.modifiers |= modifier;
      continue;
    }
    if (have_key) return unexpected("more than one key in shortcut \"" + std::string(text) + "\"");
    shortcut.key = key_of(name);
    if (shortcut.key.empty()) return unexpected("couldn't recognize \"" + token + "\" as a valid key");
    have_key = true;
  }
  // Reached by text made of modifiers alone, such as "Ctrl+Shift".
  if (!have_key) return unexpected("no key in shortcut \"" + std::string(text) + "\"");
  return shortcut;
}

}  // namespace parlune::os
