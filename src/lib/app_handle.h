// What a command handler, window handler or background task reaches the rest of
// the application through: events to the pages, the shared state objects, the
// desktop services and the program's folders. The desktop shell and the test
// host each implement it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/state_registry.h"
#include "platform/desktop.h"

namespace parlune::lib {

// Always owned by a shared_ptr, so work that outlives a call keeps a clone
// (shared_from_this()).
class AppHandle : public std::enable_shared_from_this<AppHandle> {
 public:
  virtual ~AppHandle() = default;

  // Sends an event to every window; an error text when it could not be sent.
  virtual Result<void, std::string> emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;
  // Sends an event to the windows with one label.
  virtual Result<void, std::string> emit_to(std::string_view window_label, std::string_view event,
                                            const nlohmann::ordered_json& payload) = 0;

  virtual StateRegistry& states() = 0;

  // The window framework and its plugins.
  virtual platform::Desktop& desktop() = 0;

  // The per-user application-data folder.
  virtual Result<std::filesystem::path, std::string> app_data_folder() const = 0;
  // The folder of the running executable, resolved at each call.
  virtual std::optional<std::filesystem::path> executable_folder() const = 0;
};

}  // namespace parlune::lib
