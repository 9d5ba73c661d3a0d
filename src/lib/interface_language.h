// The language of the core's own texts (tray, key and code dialogs, file
// dialogs, notifications): the installer's until a page names the interface
// language, then the one the pages show.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

namespace parlune::lib {

enum class Language { Indonesian, English };

// "id-ID" or "en-US", exactly; nothing for any other text.
std::optional<Language> language_of_locale(std::string_view locale);

// The installer's language, read once by the set-up; the first-run defaults
// follow it whatever the pages name later.
struct InstallerLanguage {
  Language language = Language::English;
};

class InterfaceLanguage {
 public:
  explicit InterfaceLanguage(Language initial) : current_(initial) {}
  void set(Language language) { current_.store(language); }
  Language current() const { return current_.load(); }

 private:
  std::atomic<Language> current_;
};

}  // namespace parlune::lib
