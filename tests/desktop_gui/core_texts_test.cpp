// The core's own texts in the real program on the Linux desktop follow the
// language the pages show: the tray menu as a status-notifier host reads it
// over the session bus, and the key dialog, photographed, in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "support/process.h"
#include "support/tray_menu.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {
namespace {

std::vector<std::string> tray_labels() {
  std::vector<std::string> labels;
  if (const auto menu = test::read_tray_menu()) {
    for (const auto& item : menu->items) labels.push_back(item.label);
  }
  return labels;
}

// The tray relabels after the page names its language; the wait is bounded.
void expect_tray(const std::vector<std::string>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto shown = tray_labels();
  while (shown != wanted) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::string seen;
      for (const auto& label : shown) seen += "[" + label + "]";
      throw std::runtime_error("the tray shows " + seen + ", not " + wanted.back());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = tray_labels();
  }
}

// Opens the key dialog from the page, photographs it and closes it with Escape.
void photograph_key_dialog(PageDriver& driver, const std::string& caption, const std::filesystem::path& file) {
  driver.start("window.__PARLUNE_BRIDGE__.invoke('secret_configure', {provider: 'openAi'}).catch(() => {});");
  std::string window;
  for (int attempt = 0; attempt < 300 && window.empty(); ++attempt) {
    const auto ids = test::visible_windows(caption);
    if (!ids.empty())
      window = ids.front();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window.empty()) throw std::runtime_error("no key dialog titled " + caption);
  // Focused, as the user meets it, before the photograph.
  if (!test::run_program({"xdotool", "windowactivate", "--sync", window})) throw std::runtime_error("no focus");
  std::filesystem::create_directories(file.parent_path());
  if (!test::run_program({"import", "-window", window, file.string()})) throw std::runtime_error("no screenshot");
  if (!test::run_program({"xdotool", "key", "Escape"})) {
    throw std::runtime_error("the key dialog did not take Escape");
  }
}

TEST(CoreTexts, TheTrayAndTheKeyDialogSpeakThePagesLanguage) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  PageDriver driver(user.desktop().desktop().windows, "settings");
  const std::filesystem::path shots(PARLUNE_SCREENSHOT_DIR);

  const auto run = run_program_with(user.desktop(), driver, [&](std::string&) {
    const std::string ready = "document.querySelector('.settings-shell') && document.fonts.status === 'loaded'";
    driver.wait_for(ready);
    expect_tray({"Open main app", "Show / hide overlay", "Reset overlay size & position", "Toggle click-through",
                 "Quit Parlune"});
    photograph_key_dialog(driver, "Connect OpenAI", shots / "core-key-dialog-en-US.png");

    driver.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
    driver.wait_for("document.documentElement.lang === 'id-ID' && " + ready);
    expect_tray({"Buka aplikasi utama", "Tampilkan / sembunyikan overlay", "Reset posisi & ukuran overlay",
                 "Aktif / nonaktif klik tembus", "Keluar Parlune"});
    photograph_key_dialog(driver, "Hubungkan OpenAI", shots / "core-key-dialog-id-ID.png");
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
