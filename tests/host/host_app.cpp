#include "host_app.h"

#include <memory>

#include "lifecycle/installation.h"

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

}  // namespace parlune::host
