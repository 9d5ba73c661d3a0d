/*
 * Forwards events to the window framework and answers folder requests through free functions.
 * `emit` names no window, while `emit_to` moves its label to the last argument of the same call. A
 * folder that cannot be found reaches the caller unchanged.
 */
#include "lifecycle/desktop_app.h"

#include "db/database_location.h"
#include "lifecycle/installation.h"

namespace parlune::lifecycle {

Result<void, std::string> DesktopApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  return desktop_.windows.emit(event, payload);
}

Result<void, std::string> DesktopApp::emit_to(std::string_view window_label, std::string_view event,
                                              const nlohmann::ordered_json& payload) {
  return desktop_.windows.emit(event, payload, window_label);
}

Result<std::filesystem::path, std::string> DesktopApp::app_data_folder() const { return db::app_data_folder(); }

std::optional<std::filesystem::path> DesktopApp::executable_folder() const { return running_executable_folder(); }

}  // namespace parlune::lifecycle
