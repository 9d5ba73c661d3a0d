// A page window shows its configured background colour, not the toolkit's
// white, wherever the page itself paints nothing.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/app_config.h"
#include "lib/command_registry.h"
#include "lib/page_serving.h"
#include "platform/linux/gtk_window_host.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// No background of its own; tells the core once a frame with it has been painted.
constexpr const char* kBarePage = R"html(<!doctype html><html><head>
<script type="module" src="/painted.js"></script></head><body></body></html>)html";
// The first callback runs before a frame is painted and the second before the next one, so the
// command is sent only once a frame of the bare page has been through painting. With a single
// callback the screenshot could be taken too early.
constexpr const char* kPaintedScript =
    R"js(requestAnimationFrame(() => requestAnimationFrame(() => window.__PARLUNE_BRIDGE__.invoke("painted", {})));)js";

TEST(FirstFrame, AnEmptyPageShowsTheWindowsBackgroundColour) {
  gtk_init(nullptr, nullptr);
  test::TempFolder storage;
  GtkWindowHost host(storage.path());
  // The script has its own path; any other path, settings.html included, gets the bare page.
  host.set_page_server([](std::string_view path) -> Result<platform::ServedPage, std::string> {
    if (path == "/painted.js")
      return platform::ServedPage{"/painted.js", "text/javascript", kPaintedScript, std::nullopt};
    std::string page = kBarePage;
    // The policy is worked out from the very page string that is served, so the two must stay
    // together.
    const auto policy = lib::page_csp(lib::parse_app_config(lib::application_configuration_document())->csp, page, {});
    return platform::ServedPage{std::string(path), "text/html", page, policy};
  });
  std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
  const std::string shot = std::string(PARLUNE_SCREENSHOT_DIR) + "/first_frame.png";
  bool painted = false;
  host.set_command_hook([&](platform::CommandCall&& call) {
    if (call.name != "painted") return false;
    // The capture runs before the answer and the exit, while the window is still up.
    painted = test::run_program({"import", "-window", "root", shot});
    call.responder.send(lib::null_answer());
    host.exit(0);
    return true;
  });
  // If the command never arrives, the run ends after 30 seconds with code 3, and the check for
  // code 0 fails instead of the test hanging.
  g_timeout_add_seconds(
      30,
      [](gpointer windows) -> gboolean {
        static_cast<GtkWindowHost*>(windows)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &host);
  auto code = host.run([&]() -> Result<void, std::string> {
    WindowSpec spec;
    spec.label = "settings";
    spec.url = "settings.html";
    spec.width = 400;
    spec.height = 300;
    spec.decorations = false;
    spec.background_color = "#123456";
    auto window = host.create_window(spec);
    if (!window) return unexpected(window.error());
    if (auto shown = (*window)->show(); !shown) return shown;
    // At the screen's origin, the 400 by 300 window has its centre at pixel 200,150, the one read
    // below.
    return (*window)->set_position(Point{0, 0});
  });
  ASSERT_TRUE(code);
  ASSERT_EQ(*code, 0);
  ASSERT_TRUE(painted);
  auto pixel = test::program_output({"convert", shot, "-format", "%[pixel:p{200,150}]", "info:"});
  ASSERT_TRUE(pixel);
  // The configured #123456 in decimal: 0x12 is 18, 0x34 is 52 and 0x56 is 86.
  EXPECT_EQ(*pixel, "srgb(18,52,86)");
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
