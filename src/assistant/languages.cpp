/*
 * Holds the fixed language table and answers exact-name lookups in it and in the coding language
 * list. Both lookups are linear scans that compare spelling and case as given, so callers must
 * pass the names just as the tables write them.
 */
#include "assistant/languages.h"

#include <algorithm>

namespace parlune::assistant {

// The table is static, so the reference and the views into it stay valid for the whole run. The
// size 81 stands in the declaration, here and on the array: a surplus row does not compile, but a
// missing one would leave a row with an empty name, which an empty text would then match.
const std::array<Language, 81>& language_table() {
  static constexpr std::array<Language, 81> kTable = {{
      {"English", "en"},   {"Indonesian", "id"}, {"Japanese", "ja"},       {"Mandarin", "zh"},
      {"Korean", "ko"},    {"Spanish", "es"},    {"French", "fr"},         {"German", "de"},
      {"Arabic", "ar"},    {"Hindi", "hi"},      {"Portuguese", "pt"},     {"Russian", "ru"},
      {"Italian", "it"},   {"Dutch", "nl"},      {"Thai", "th"},           {"Vietnamese", "vi"},
      {"Malay", "ms"},     {"Turkish", "tr"},    {"Polish", "pl"},         {"Ukrainian", "uk"},
      {"Swedish", "sv"},   {"Danish", "da"},     {"Norwegian", "no"},      {"Finnish", "fi"},
      {"Czech", "cs"},     {"Romanian", "ro"},   {"Greek", "el"},          {"Hebrew", "he"},
      {"Bengali", "bn"},   {"Tamil", "ta"},      {"Telugu", "te"},         {"Urdu", "ur"},
      {"Persian", "fa"},   {"Filipino", "tl"},   {"Swahili", "sw"},        {"Afrikaans", "af"},
      {"Bulgarian", "bg"}, {"Croatian", "hr"},   {"Slovak", "sk"},         {"Slovenian", "sl"},
      {"Serbian", "sr"},   {"Bosnian", "bs"},    {"Macedonian", "mk"},     {"Albanian", "sq"},
      {"Hungarian", "hu"}, {"Estonian", "et"},   {"Latvian", "lv"},        {"Lithuanian", "lt"},
      {"Icelandic", "is"}, {"Catalan", "ca"},    {"Galician", "gl"},       {"Basque", "eu"},
      {"Welsh", "cy"},     {"Maltese", "mt"},    {"Luxembourgish", "lb"},  {"Belarusian", "be"},
      {"Armenian", "hy"},  {"Georgian", "ka"},   {"Azerbaijani", "az"},    {"Kazakh", "kk"},
      {"Uzbek", "uz"},     {"Tajik", "tg"},      {"Mongolian", "mn"},      {"Nepali", "ne"},
      {"Sinhala", "si"},   {"Burmese", "my"},    {"Khmer", "km"},          {"Lao", "lo"},
      {"Javanese", "jw"},  {"Sundanese", "su"},  {"Haitian Creole", "ht"}, {"Somali", "so"},
      {"Yoruba", "yo"},    {"Hausa", "ha"},      {"Amharic", "am"},        {"Pashto", "ps"},
      {"Punjabi", "pa"},   {"Gujarati", "gu"},   {"Marathi", "mr"},        {"Kannada", "kn"},
      {"Malayalam", "ml"},
  }};
  return kTable;
}

// "Japanese" gives "ja"; "japanese" or "ja" gives nullopt, which configuration validation treats
// as an invalid language.
std::optional<std::string_view> language_code(std::string_view name) {
  for (const auto& language : language_table()) {
    if (language.name == name) return language.code;
  }
  return std::nullopt;
}

// "C++" is accepted; "c++" and an empty text are not.
bool is_coding_language(std::string_view name) {
  return std::find(kCodingLanguages.begin(), kCodingLanguages.end(), name) != kCodingLanguages.end();
}

}  // namespace parlune::assistant
