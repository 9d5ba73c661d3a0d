// The application handle of the desktop program: the shared state objects, the
// desktop services, events to the pages through the window framework, and the
// per-user folders.
#pragma once

#include "lib/app_handle.h"

namespace parlune::lifecycle {

class DesktopApp final : public lib::AppHandle {
 public:
  explicit DesktopApp(platform::Desktop desktop) : desktop_(desktop) {}

  Result<void, std::string> emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  Result<void, std::string> emit_to(std::string_view window_label, std::string_view event,
                                    const nlohmann::ordered_json& payload) override;
  lib::StateRegistry& states() override { return states_; }
  platform::Desktop& desktop() override { return desktop_; }
  Result<std::filesystem::path, std::string> app_data_folder() const override;
  std::optional<std::filesystem::path> executable_folder() const override;

 private:
  platform::Desktop desktop_;
  lib::StateRegistry states_;
};

}  // namespace parlune::lifecycle
