/*
 * Finds a text by word and language in a map built from the compiled-in JSON table, keeping only
 * this platform's column.
 */
#include "lib/platform_words.h"

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/platform_facts.h"

namespace parlune::lib {
namespace {

constexpr char kTableBytes[] = {
#include "lib/platform_words.json.inc"
};

using Words = std::map<std::pair<std::string, Language>, std::string, std::less<>>;

Words read_table() {
  Words words;
  // The length comes from the array, so the bytes need no closing null.
  const auto table = nlohmann::json::parse(std::string_view(kTableBytes, sizeof kTableBytes));
  for (const auto& [word, columns] : table.items()) {
    // at throws on an absent column or language, so an incomplete table fails instead of yielding
    // gaps.
    const auto& column = columns.at(std::string(platform::kPlatformWordsColumn));
    words[{word, Language::Indonesian}] = column.at("id").get<std::string>();
    words[{word, Language::English}] = column.at("en").get<std::string>();
  }
  return words;
}

}  // namespace

const std::string& platform_word(std::string_view word, Language language) {
  // Built on the first call and kept for the run, so returned references stay valid.
  static const Words words = read_table();
  static const std::string missing;
  const auto it = words.find(std::pair{std::string(word), language});
  return it == words.end() ? missing : it->second;
}

}  // namespace parlune::lib
