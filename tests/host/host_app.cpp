#include "host_app.h"

#include <memory>

#include <cstdlib>

#include "db/database_location.h"
#include "db/repo.h"
#include "guide/guide_state.h"
#include "ipc/app_session_state.h"
#include "lifecycle/close_guard.h"
#include "lifecycle/cv_file_grant.h"
#include "lifecycle/installation.h"
#include "local_stt/model_downloads.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/recording_launcher.h"
#include "platform/memory/scripted_prompt.h"
#include "secrets/provider_credentials.h"

namespace parlune::host {

HostApp::HostApp(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {}

Result<void, std::string> HostApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  events_.publish(event, payload);
  return {};
}

// Every window listens without a target, so a labelled event reaches the stream too.
Result<void, std::string> HostApp::emit_to(std::string_view, std::string_view event,
                                           const nlohmann::ordered_json& payload) {
  events_.publish(event, payload);
  return {};
}

std::optional<std::filesystem::path> HostApp::executable_folder() const {
  return lifecycle::running_executable_folder();
}

namespace {

std::string origin_from_environment(const char* name, std::string_view real) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : std::string(real);
}

}  // namespace

Result<void, std::string> register_host_states(const std::shared_ptr<HostApp>& app) {
  auto& states = app->states();
  states.add(std::make_shared<lifecycle::CloseGuard>());
  states.add(std::make_shared<lifecycle::CvFileGrant>());

  auto path = db::prepare_database_path(*app->app_data_folder());
  if (!path) return unexpected("cannot prepare the database: " + path.error());
  auto repo = db::open_database(*path);
  if (!repo) return unexpected("cannot open the database: " + db::display(repo.error()));
  states.add(std::make_shared<db::DbRepo>(std::move(*repo)));

  // Scripted audio devices, filled through /test/audio/.
  auto audio = std::make_shared<platform::memory::MemoryAudioHost>();
  states.add<platform::AudioHost>(audio);
  states.add(audio);
  states.add(std::make_shared<local_stt::LocalModelDownloads>());
  states.add(std::make_shared<ipc::AppSessionState>(app));
  states.add(std::make_shared<guide::GuideState>());
  states.add(std::make_shared<secrets::ProviderCredentials>(
      std::make_shared<platform::MemoryCredentialStore>(),
      secrets::ProviderOrigins{origin_from_environment("PARLUNE_TEST_OPENAI_ORIGIN", secrets::kOpenAiOrigin),
                               origin_from_environment("PARLUNE_TEST_GROQ_ORIGIN", secrets::kGroqOrigin)}));
  auto prompt = std::make_shared<platform::ScriptedPrompt>();
  states.add(prompt);
  states.add<platform::NativePrompt>(prompt);
  states.add<platform::Launcher>(std::make_shared<platform::RecordingLauncher>());
  return {};
}

}  // namespace parlune::host
