// A TestApp on the in-memory desktop, set up by the real set-up against a real
// mirtoai.db in a fresh folder; helpers to reach the recorded windows.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "platform/memory/window_host.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::testing {

class SetUpDesktop {
 public:
  // The app with its data folder; set_up() runs the set-up hook on its UI thread.
  explicit SetUpDesktop(std::filesystem::path data_folder = {});

  Result<void, std::string> set_up();
  void store(const std::string& key, const std::string& value);

  TestApp& app() { return *app_; }
  std::shared_ptr<TestApp> handle() { return app_; }
  platform::memory::MemoryWindowHost& windows() { return app_->memory().windows; }
  platform::memory::MemoryWindow& window(std::string_view label);
  app_session::AppSessionState& session();
  const std::filesystem::path& data_folder() const { return data_folder_; }

 private:
  std::optional<test::TempFolder> owned_folder_;
  std::filesystem::path data_folder_;
  std::shared_ptr<TestApp> app_ = std::make_shared<TestApp>();
};

}  // namespace parlune::testing
