/*
 * Builds the shared state objects, folders and command registry that the settings commands run on.
 * The constructor registers the same objects the fixture keeps as members, so a test can change or
 * inspect them directly and the commands see the same state. A call goes through the dispatcher
 * with that registry and app; its effects are then read back from the answer, the recorded events
 * or the database.
 */
#include "support/settings_app.h"

#include <fstream>

#include "db/settings.h"
#include "lifecycle/commands.h"
#include "lifecycle/installation.h"
#include "secrets/api_keys.h"

namespace parlune::test {

SettingsApp::SettingsApp(std::optional<secrets::ProviderOrigins> origins) {
  // Must come before the registrations: the registry would otherwise keep the default credentials
  // while the member pointed to these. Both versions use the same store, so store_key works with
  // either.
  if (origins) credentials = std::make_shared<secrets::ProviderCredentials>(store, std::move(*origins));
  app->states().add(std::make_shared<db::DbRepo>(db.repo()));
  app->states().add(sessions);
  app->states().add(credentials);
  app->states().add(guide);
  app->states().add(history_work);
  app->states().add(analysis_work);
  app->states().add(background);
  app->states().add(cv_grant);
  app->states().add(cv_imports);
  app->states().add(installer_language);
  app->set_executable_folder(executable_folder_.path());
  app->set_app_data_folder(executable_folder_.path() / "data");
  lifecycle::register_application_commands(commands);
}

platform::CommandAnswer SettingsApp::call(const std::string& name, nlohmann::json arguments) {
  // The name must be one the dispatcher takes, because the optional from call_command is
  // dereferenced without a check.
  return *testing::call_command(commands, *app, name, std::move(arguments));
}

std::vector<nlohmann::ordered_json> SettingsApp::events(std::string_view name) const {
  std::vector<nlohmann::ordered_json> payloads;
  for (const auto& event : app->events()) {
    if (event.name == name) payloads.push_back(event.payload);
  }
  return payloads;
}

session::SessionCommandReceiver SettingsApp::start_session(const std::string& id) {
  auto [sender, receiver] = session::session_command_channel();
  *sessions->active_session_id.lock() = id;
  *sessions->command_sender.lock() = std::move(sender);
  sessions->status->lock()->session_id = id;
  // A structured binding is not moved implicitly on return, so the move is spelled out.
  return std::move(receiver);
}

void SettingsApp::set_installer_locale(const std::string& locale) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next one reads it.
  std::ofstream(executable_folder_.path() / "installer-locale.txt") << locale;
  installer_language->language =
      lib::language_of_locale(lifecycle::read_installer_locale_file(executable_folder_.path()))
          .value_or(lib::Language::English);
}

void SettingsApp::store_key(secrets::ProviderId provider, const std::string& key) {
  (void)store->write(secrets::kServiceName, secrets::credential_user_name(provider), key);
}

std::optional<std::string> SettingsApp::setting(const std::string& key) const {
  auto value = db::get_setting(db.repo(), key);
  // A failed read and a key that was never stored both come back as nothing.
  return value ? *value : std::nullopt;
}

}  // namespace parlune::test
