/*
 * Reads the stored configuration or, with none stored, builds the default for this installation.
 */
#include "assistant/config_store.h"

#include "db/settings.h"
#include "lib/error_conversions.h"
#include "lib/interface_language.h"
#include "records/codec.h"

namespace parlune::assistant {

AssistantConfig default_assistant_config() { return AssistantConfig{}; }

Result<AssistantConfig, lib::AppError> load_assistant_config(const db::DbRepo& db, lib::AppHandle& app) {
  auto stored = lib::map_storage_result(db::get_setting(db, std::string(kAssistantConfigKey)));
  if (!stored) return unexpected(std::move(stored.error()));
  // The outer result tells of a failed read, the inner one whether a value exists; an unreadable
  // text is an error and never falls back to the default.
  if (*stored) {
    auto config = records::from_json_text<AssistantConfig>(**stored);
    if (!config) return unexpected(lib::plain_error(lib::ErrorKind::PreferencesInvalid, "error.preferences_invalid"));
    return std::move(*config);
  }
  AssistantConfig config = default_assistant_config();
  // Without a recorded installer language both stay English; translationLanguage is Indonesian
  // already.
  if (const auto installer = app.states().find<lib::InstallerLanguage>();
      installer && installer->language == lib::Language::Indonesian) {
    config.sourceLanguage = "Indonesian";
    config.answerLanguage = "Indonesian";
  }
  return config;
}

}  // namespace parlune::assistant
