#include "host_app.h"

#include <memory>

#include "lifecycle/close_guard.h"
#include "lifecycle/cv_file_grant.h"
#include "lifecycle/installation.h"
#include "local_stt/model_downloads.h"
#include "platform/memory/audio_devices.h"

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

void register_host_states(lib::StateRegistry& states) {
  states.add(std::make_shared<lifecycle::CloseGuard>());
  states.add(std::make_shared<lifecycle::CvFileGrant>());
  states.add(std::make_shared<local_stt::LocalModelDownloads>());
  // Scripted audio devices, filled through /test/audio/.
  auto audio = std::make_shared<platform::memory::MemoryAudioHost>();
  states.add<platform::AudioHost>(audio);
  states.add(audio);
}

}  // namespace parlune::host
