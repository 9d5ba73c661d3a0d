// An application handle for tests: a state registry, folders the test chooses,
// and a record of every event emitted; plus a helper that runs one command call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/memory/desktop.h"
#include "platform/page_call.h"

namespace parlune::testing {

class TestApp final : public lib::AppHandle {
 public:
  struct Event {
    std::string window;  // empty when sent to every window
    std::string name;
    nlohmann::ordered_json payload;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();  // when it was emitted
  };

  Result<void, std::string> emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  Result<void, std::string> emit_to(std::string_view window_label, std::string_view event,
                                    const nlohmann::ordered_json& payload) override;
  lib::StateRegistry& states() override { return states_; }
  platform::Desktop& desktop() override { return desktop_; }
  Result<std::filesystem::path, std::string> app_data_folder() const override;
  std::optional<std::filesystem::path> executable_folder() const override { return executable_folder_; }

  void set_app_data_folder(std::filesystem::path folder) { app_data_folder_ = std::move(folder); }
  void set_executable_folder(std::optional<std::filesystem::path> folder) { executable_folder_ = std::move(folder); }
  // Every later emit fails with the text (none: emits work again).
  void fail_emits(std::optional<std::string> text);
  // Runs after each event to every window is recorded, as a page that reacts to it.
  void on_emit(std::function<void(const Event&)> hook);
  std::vector<Event> events() const;
  // Drops the events recorded so far, for a long run that counts them through on_emit.
  void forget_events();
  // Waits until `count` events of that name have been emitted; false when the limit passed first.
  bool wait_for_events(std::string_view name, std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // The in-memory desktop behind desktop().
  platform::memory::MemoryDesktop& memory() { return memory_; }

 private:
  lib::StateRegistry states_;
  platform::memory::MemoryDesktop memory_;
  platform::Desktop desktop_ = memory_.desktop();
  std::optional<std::filesystem::path> app_data_folder_;
  std::optional<std::filesystem::path> executable_folder_;
  mutable std::mutex mutex_;
  mutable std::condition_variable emitted_;
  std::vector<Event> events_;
  std::optional<std::string> emit_failure_;
  std::function<void(const Event&)> emit_hook_;
};

// Dispatches one call and waits for its answer; nothing when the dispatcher did
// not take the call.
std::optional<platform::CommandAnswer> call_command(const lib::CommandRegistry& commands, lib::AppHandle& app,
                                                    std::string name,
                                                    nlohmann::json arguments = nlohmann::json::object(),
                                                    std::string window = "settings",
                                                    std::shared_ptr<platform::ChannelOpener> channels = nullptr);

}  // namespace parlune::testing
