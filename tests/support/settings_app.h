// The settings commands wired as the set-up wires them, over a real database
// file, an in-memory credential store and a recorded event stream; with the
// means to play a running session (its id and its command channel).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_session/app_session_state.h"
#include "guide/guide_state.h"
#include "history_ai/history_work.h"
#include "job_analysis/analysis_work.h"
#include "lib/background_work.h"
#include "lib/command_registry.h"
#include "lib/interface_language.h"
#include "platform/memory/memory_credential_store.h"
#include "profile/cv_file_grant.h"
#include "profile/import_cv/cv_imports.h"
#include "secrets/provider_credentials.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::test {

class SettingsApp {
 public:
  // With origins, the AI clients reach loopback servers playing the services.
  explicit SettingsApp(std::optional<secrets::ProviderOrigins> origins = std::nullopt);

  // The command's answer through the dispatcher.
  platform::CommandAnswer call(const std::string& name, nlohmann::json arguments = nlohmann::json::object());
  // The payloads of the events of that name, oldest first.
  std::vector<nlohmann::ordered_json> events(std::string_view name) const;

  // A session is running: its id is active, the status record is its own, and
  // its command channel (of 64) is open. The receiver plays the orchestrator.
  session::SessionCommandReceiver start_session(const std::string& id = "session-1");
  // installer-locale.txt beside the executable holds the text, and the set-up
  // read it.
  void set_installer_locale(const std::string& locale);
  // The provider's key is in the credential store.
  void store_key(secrets::ProviderId provider, const std::string& key = "key");
  // The stored text of a settings key, if any.
  std::optional<std::string> setting(const std::string& key) const;

  TempDatabase db;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<secrets::ProviderCredentials> credentials = std::make_shared<secrets::ProviderCredentials>(store);
  std::shared_ptr<guide::GuideState> guide = std::make_shared<guide::GuideState>();
  std::shared_ptr<history_ai::HistoryWork> history_work = std::make_shared<history_ai::HistoryWork>();
  std::shared_ptr<job_analysis::AnalysisWork> analysis_work = std::make_shared<job_analysis::AnalysisWork>();
  std::shared_ptr<lib::BackgroundWork> background = std::make_shared<lib::BackgroundWork>();
  std::shared_ptr<lib::InstallerLanguage> installer_language = std::make_shared<lib::InstallerLanguage>();
  std::shared_ptr<profile::CvFileGrant> cv_grant = std::make_shared<profile::CvFileGrant>();
  // No program to read a PDF in: these tests import other files.
  std::shared_ptr<profile::CvImports> cv_imports = std::make_shared<profile::CvImports>(profile::PdfTextChild{});
  lib::CommandRegistry commands;

 private:
  TempFolder executable_folder_;
};

}  // namespace parlune::test
