/*
 * Builds the app over a data folder and runs the real set-up on it. Values that the set-up should
 * find must be stored before set_up() is called.
 */
#include "support/desktop_fixture.h"

#include <gtest/gtest.h>

#include "db/database_location.h"
#include "db/repo.h"
#include "db/settings.h"
#include "lib/app_config.h"
#include "lifecycle/setup.h"
#include "os/window.h"

namespace parlune::testing {

SetUpDesktop::SetUpDesktop(std::filesystem::path data_folder) {
  // Without a given folder the fixture makes a temporary one and owns it.
  if (data_folder.empty()) {
    owned_folder_.emplace();
    data_folder = owned_folder_->path();
  }
  data_folder_ = std::move(data_folder);
  app_->set_app_data_folder(data_folder_);
  // These flags live outside the fixture, so an earlier test's values would otherwise carry over.
  os::overlay_stealth_flag().store(false);
  os::main_window_stealth_flag().store(false);
}

Result<void, std::string> SetUpDesktop::set_up() {
  const auto config = *lib::parse_app_config(lib::application_configuration_document());
  return rt::run_on_ui(windows().ui(), [&] { return lifecycle::setup_app(*app_, config); });
}

// Opens the database by itself, so it works before set_up() has run.
void SetUpDesktop::store(const std::string& key, const std::string& value) {
  auto path = db::prepare_database_path(data_folder_);
  ASSERT_TRUE(path);
  auto repo = db::open_database(*path);
  ASSERT_TRUE(repo);
  ASSERT_TRUE(db::set_setting(*repo, key, value));
}

platform::memory::MemoryWindow& SetUpDesktop::window(std::string_view label) {
  auto found = windows().memory_window(label);
  if (!found) throw std::runtime_error("no window " + std::string(label));
  return *found;
}

app_session::AppSessionState& SetUpDesktop::session() {
  return *app_->states().get<app_session::AppSessionState>().value();
}

}  // namespace parlune::testing
