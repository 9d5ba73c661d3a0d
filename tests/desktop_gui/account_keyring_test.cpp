// The e-mail sign-in as users meet it on Linux: the code typed by xdotool into
// the real GTK hidden-text dialog, the sign-in and the device identifier kept
// by gnome-keyring, and a second start reading both back, against the loopback
// fake of the managed service.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "account/account_session.h"
#include "account/device/device_id.h"
#include "account/email_sign_in.h"
#include "account/fetch_status.h"
#include "account/session_store.h"
#include "platform/linux/gtk_secret_prompt.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/secret_service_store.h"
#include "support/fake_managed_service.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/test_app.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {
namespace {

const char* const kCaption = "Parlune — Verifikasi email";

// Waits for a dialog other than `closed`, focuses it and runs each xdotool
// command (`type` takes all its arguments as text, so keys come apart); the
// dialog's window id. A step fails when the dialog closes under it, so it is
// tried again.
std::string answer_dialog(const std::vector<std::vector<std::string>>& commands, const std::string& closed = {}) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const auto ids = test::wait_for_visible_windows(kCaption, test::TitleMatch::Part, test::kProgramLimit);
    if (ids.empty()) return {};
    const std::string& window = ids.front();
    if (window == closed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!test::run_program({"xdotool", "windowactivate", "--sync", window})) continue;
    for (const auto& keys : commands) {
      std::vector<std::string> command{"xdotool"};
      command.insert(command.end(), keys.begin(), keys.end());
      if (!test::run_program(command)) return {};
    }
    return window;
  }
  return {};
}

// What secret-tool, not our code, finds in the keyring.
std::optional<std::string> keyring_entry(std::string_view service, std::string_view user) {
  return test::program_output(
      {"secret-tool", "lookup", "service", std::string(service), "username", std::string(user)});
}

std::shared_ptr<account::AccountState> account_on_keyring(test::FakeManagedService& service) {
  return std::make_shared<account::AccountState>(test::managed_settings(service, std::make_shared<SecretServiceStore>(),
                                                                        std::make_shared<account::SystemWallClock>()));
}

TEST(AccountOnTheDesktop, TheTypedCodeSignsInAndTheKeyringKeepsItAcrossStarts) {
  gtk_init(nullptr, nullptr);
  test::TempFolder folder;
  test::FakeManagedService service;
  GtkWindowHost windows(folder.path() / "storage");
  GtkSecretPrompt prompt(windows.ui());
  testing::TestApp app;
  (void)SecretServiceStore().remove(account::kSessionService, account::kSessionUser);

  std::optional<Result<account::AccountStatus, lib::AppError>> escaped;
  std::optional<Result<account::AccountStatus, lib::AppError>> typed;
  std::thread user([&] {
    auto state = account_on_keyring(service);
    if (!account::account_email(*state, "Rina@Example.com", false)) return;
    std::string first;
    std::thread escape([&first] { first = answer_dialog({{"key", "Escape"}}); });
    escaped = account::account_verify(*state, prompt, app, "settings");
    escape.join();
    // The closed dialog may still be on screen for a moment; the keys are for the next.
    std::thread keys([&first] { answer_dialog({{"type", "--delay", "30", "123456"}, {"key", "Return"}}, first); });
    typed = account::account_verify(*state, prompt, app, "settings");
    keys.join();
    windows.ui().post([&windows] { windows.exit(0); });
  });
  const auto ran = windows.run([] { return Result<void, std::string>{}; });
  user.join();
  ASSERT_TRUE(ran) << ran.error();
  ASSERT_TRUE(escaped && typed);
  ASSERT_FALSE(*escaped);
  EXPECT_EQ(escaped->error().kind, lib::ErrorKind::Cancelled);
  EXPECT_EQ(escaped->error().message_id, "error.cancelled");
  ASSERT_TRUE(*typed) << typed->error().kind;
  EXPECT_TRUE((*typed)->signedIn);
  const auto verified = service.requests("/v1/auth/verify");
  ASSERT_EQ(verified.size(), 1u);  // the escaped dialog sent nothing
  EXPECT_EQ(nlohmann::json::parse(verified[0].body)["code"], "123456");

  // The keyring holds the sign-in and one device identifier, which every
  // account request of this start carried.
  const auto stored = keyring_entry(account::kSessionService, account::kSessionUser);
  ASSERT_TRUE(stored);
  EXPECT_EQ(nlohmann::json::parse(*stored)["email"], nlohmann::json::parse(verified[0].body)["email"]);
  const auto device = keyring_entry(account::kDeviceIdService, account::kDeviceIdUser);
  ASSERT_TRUE(device);
  EXPECT_EQ(verified[0].header("X-Device-Id"), *device);

  // A second start reads both back: signed in, the same identifier sent.
  auto second = account_on_keyring(service);
  {
    auto held = account::lock_account(*second);
    ASSERT_TRUE(held);
    auto status = account::fetch_account_status(**held);
    ASSERT_TRUE(status) << status.error().kind;
    EXPECT_TRUE(status->signedIn);
    ASSERT_TRUE(account::clear_stored_session(**held));
  }
  const auto refreshed = service.requests("/v1/auth/refresh");
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0].header("X-Device-Id"), *device);
  EXPECT_FALSE(keyring_entry(account::kSessionService, account::kSessionUser));
  EXPECT_EQ(keyring_entry(account::kDeviceIdService, account::kDeviceIdUser), device);  // never deleted
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
