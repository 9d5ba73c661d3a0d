// The application handle of the test host: the real core's state registry and
// folders, with every emitted event going to the host's event stream.
#pragma once

#include <filesystem>

#include "account/wall_clock.h"
#include "event_hub.h"
#include "lib/app_handle.h"
#include "platform/memory/desktop.h"

namespace parlune::host {

class HostApp final : public lib::AppHandle {
 public:
  explicit HostApp(std::filesystem::path data_folder);

  Result<void, std::string> emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  Result<void, std::string> emit_to(std::string_view window_label, std::string_view event,
                                    const nlohmann::ordered_json& payload) override;
  lib::StateRegistry& states() override { return states_; }
  platform::Desktop& desktop() override { return desktop_; }
  Result<std::filesystem::path, std::string> app_data_folder() const override { return data_folder_; }
  std::optional<std::filesystem::path> executable_folder() const override;

  EventHub& events() { return events_; }
  platform::memory::MemoryDesktop& memory() { return memory_; }
  // The account's wall clock, moved forward by POST /test/clock.
  const std::shared_ptr<account::ShiftedWallClock>& account_clock() const { return account_clock_; }

 private:
  std::filesystem::path data_folder_;
  lib::StateRegistry states_;
  platform::memory::MemoryDesktop memory_;
  platform::Desktop desktop_ = memory_.desktop();
  EventHub events_;
  std::shared_ptr<account::ShiftedWallClock> account_clock_ = std::make_shared<account::ShiftedWallClock>();
};

}  // namespace parlune::host
