// The application handle of the test host: the real core's state registry and
// folders, with every emitted event going to the host's event stream.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "event_hub.h"
#include "lib/app_handle.h"

namespace parlune::host {

class HostApp final : public lib::AppHandle {
 public:
  explicit HostApp(std::filesystem::path data_folder);

  Result<void, std::string> emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  Result<void, std::string> emit_to(std::string_view window_label, std::string_view event,
                                    const nlohmann::ordered_json& payload) override;
  lib::StateRegistry& states() override { return states_; }
  Result<std::filesystem::path, std::string> app_data_folder() const override { return data_folder_; }
  std::optional<std::filesystem::path> executable_folder() const override;

  EventHub& events() { return events_; }

 private:
  std::filesystem::path data_folder_;
  lib::StateRegistry states_;
  EventHub events_;
};

// Registers the shared state objects built so far, as the desktop set-up does,
// with the in-memory platform: an empty credential store, a scripted prompt and
// a launcher that only records. Opens DATA/mirtoai.db; its failure is the text.
Result<void, std::string> register_host_states(const std::shared_ptr<HostApp>& app);

}  // namespace parlune::host
