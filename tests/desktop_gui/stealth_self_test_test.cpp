// The capture-protection self-test with a real GTK overlay window on the X
// server: a fixture overlay page paints the marker when asked and confirms
// through the real bridge; the screen is captured over XCB. X11 cannot keep
// the window out of the picture, so the test says in plain words that the
// pattern showed, and no retry notice comes.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <thread>

#include "app_session/app_session_state.h"
#include "lib/app_config.h"
#include "lib/command_registry.h"
#include "lib/page_serving.h"
#include "lifecycle/close_guard.h"
#include "lifecycle/commands.h"
#include "lifecycle/desktop_app.h"
#include "lifecycle/entry.h"
#include "os/capture_protection_check.h"
#include "os/window.h"
#include "page_driver.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/linux_os_version.h"
#include "platform/linux/xcb_screen_capture.h"
#include "platform/memory/desktop.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// Paints a 64 x 64 block of (255, 18, 142) on showStealthPattern and confirms two
// frames later; removes it on hideStealthPattern; keeps every event it saw.
constexpr const char* kOverlayScript = R"js(
const bridge = window.__PARLUNE_BRIDGE__;
window.__seen = [];
const marker = document.getElementById("marker");
bridge.listen("capture-protection-error", () => window.__seen.push("capture-protection-error"));
bridge.listen("copilot-event", (event) => {
  const { type, payload } = event.payload;
  window.__seen.push(type === "uiAction" ? payload.action : type + ":" + (payload.code || ""));
  if (type !== "uiAction") return;
  if (payload.action === "showStealthPattern") {
    marker.style.display = "block";
    requestAnimationFrame(() => requestAnimationFrame(() => bridge.invoke("stealth_pattern_ready", {})));
  } else if (payload.action === "hideStealthPattern") {
    marker.style.display = "none";
  }
});
window.__ready = true;
)js";

// A module script runs after the document has been parsed, so the marker in the body exists when
// the script looks it up. The marker starts hidden and shows only on request.
constexpr const char* kOverlayPage = R"html(<!doctype html><html><head><meta charset="UTF-8">
<script type="module" src="/overlay.js"></script></head>
<body style="margin:0;background:#202030">
<div id="marker" style="display:none;position:fixed;left:40px;top:40px;width:64px;height:64px;background:rgb(255,18,142)"></div>
</body></html>)html";

// The window loop runs on this thread while a second one drives the page, hides the window, runs
// the self-test and ends the loop. The results are left in variables outside the loop and checked
// after it has ended.
TEST(StealthSelfTest, OnTheRealXServerTheOverlayIsSeenAndTheTestSaysSo) {
  gtk_init(nullptr, nullptr);
  test::TempFolder storage;
  GtkWindowHost windows(storage.path());
  memory::MemoryDesktop others;
  LinuxOsVersion version;
  // The members are given by position. The window host, the version and the screen capture are the
  // real Linux ones; the others come from the in-memory desktop.
  Desktop desktop{windows,
                  others.shortcuts,
                  others.dialogs,
                  others.notifications,
                  others.tray,
                  others.single_instance,
                  version,
                  others.credentials,
                  others.launcher,
                  others.prompt,
                  others.audio,
                  others.update_installer,
                  std::make_shared<XcbScreenCapture>(),
                  others.stop_requests};
  auto app = std::make_shared<lifecycle::DesktopApp>(desktop);
  auto state = std::make_shared<app_session::AppSessionState>(app);
  app->states().add(std::make_shared<lifecycle::CloseGuard>());
  app->states().add(state);
  app->states().add(desktop.screen);
  auto commands = std::make_shared<lib::CommandRegistry>();
  lifecycle::register_application_commands(*commands);
  lifecycle::connect_desktop(app, commands);
  const std::string csp = lib::parse_app_config(lib::application_configuration_document())->csp;
  windows.set_page_server([csp](std::string_view path) -> Result<platform::ServedPage, std::string> {
    if (path == "/overlay.js")
      return platform::ServedPage{"/overlay.js", "text/javascript", kOverlayScript, std::nullopt};
    std::string page = kOverlayPage;
    const auto policy = lib::page_csp(csp, page, {});
    return platform::ServedPage{std::string(path), "text/html", page, policy};
  });
  os::overlay_stealth_flag().store(true);  // the overlay wants protection, which X11 cannot give

  // Empty means that the driver never got as far as a result, which is kept apart from a self-test
  // that ran and returned an error.
  std::optional<Result<os::StealthTestResult, lib::AppError>> result;
  nlohmann::json seen;
  // Starts as true, and an unreadable state counts as true as well, so the expectation of a hidden
  // window passes only if one was really observed.
  bool visible_after = true;
  std::thread driver;
  auto code = windows.run([&]() -> Result<void, std::string> {
    WindowSpec spec;
    spec.label = "overlay";
    spec.url = "index.html";
    spec.width = 400;
    spec.height = 300;
    auto window = windows.create_window(spec);
    if (!window) return unexpected(window.error());
    if (auto shown = (*window)->show(); !shown) return shown;
    // The self-test needs the page to paint and to answer through the bridge while it runs. That
    // takes a running window loop, so the steps cannot run on the loop's own thread.
    driver = std::thread([&] {
      PageDriver page(windows, "overlay");
      page.wait_for("window.__ready === true");  // painted frames need a shown window
      // Hidden on purpose before the self-test, so that the check afterwards can tell whether the
      // test puts a hidden overlay back as it was. Window calls go through the UI thread, to which
      // GTK is bound.
      rt::run_on_ui(windows.ui(), [&] { (void)windows.window("overlay")->hide(); });
      result = os::stealth_self_test(*app, *state);
      seen = page.evaluate("return window.__seen;");
      visible_after =
          rt::run_on_ui(windows.ui(), [&] { return windows.window("overlay")->is_visible().value_or(true); });
      // Posted last, once all the results are in, because it ends the loop and lets the main
      // thread go on.
      windows.ui().post([&] { windows.exit(0); });
    });
    return {};
  });
  // The join comes before any result is read, since the driver thread writes them without a lock.
  driver.join();
  ASSERT_TRUE(code);
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(*result) << lib::app_error_text(result->error());
  EXPECT_EQ(**result, (os::StealthTestResult{false, os::kSeenWithoutProtection}));
  ASSERT_TRUE(seen.is_array());
  // The whole list is compared, so order and absence count too: the pattern is shown, then hidden,
  // then reported, and a capture-protection-error would appear as an extra entry. The last item is
  // built by the page from the event's type and code.
  EXPECT_EQ(seen, (nlohmann::json{"showStealthPattern", "hideStealthPattern", "systemAlert:stealthFailed"}));
  EXPECT_FALSE(visible_after);
  // The flag is shared beyond this test, so it is put back for whatever runs later in the same
  // process.
  os::overlay_stealth_flag().store(false);
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
