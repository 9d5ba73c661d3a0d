// The overlay page in the real program on the Linux desktop: shown over a
// solid green backdrop window, placed by the page, streaming an answer emitted by the
// core, with the capture-test marker; screenshots in both languages, and the
// marker and the surface's transparency read back from the screen.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

struct Rgb {
  int r = -1, g = -1, b = -1;
};

// One pixel of the screen as the compositor shows it.
Rgb screen_pixel(int x, int y) {
  const auto text =
      test::program_output({"import", "-window", "root", "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y),
                            "-depth", "8", "txt:-"});
  std::smatch m;
  const std::string out = text.value_or("");
  if (!std::regex_search(out, m, std::regex(R"(\((\d+),(\d+),(\d+))"))) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

nlohmann::ordered_json copilot(const char* type, nlohmann::ordered_json payload) {
  return {{"type", type}, {"payload", std::move(payload)}};
}

TEST(OverlayPage, StreamsAnAnswerOverTheBackdropWithTheMarker) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  auto& windows = desktop.desktop().windows;
  PageDriver settings(windows, "settings");
  PageDriver overlay(windows, "overlay");
  const auto emit = [&](const nlohmann::ordered_json& event) {
    overlay.on_ui([&windows, event] { (void)windows.emit("copilot-event", event); });
  };
  const std::filesystem::path shots = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "overlay";
  std::filesystem::create_directories(shots);

  std::unique_ptr<test::ChildProcess> backdrop;  // ended with the test
  const auto run = run_program_with(desktop, settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell')");
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    overlay.wait_for("document.querySelector('.overlay-surface') && document.fonts.status === 'loaded'");
    // The page placed the window: the stored width centred at the top of the monitor.
    const auto place = overlay.evaluate(
        "const w = window.__PARLUNE_BRIDGE__.window; const p = await w.outerPosition();"
        "return {x: p.x, y: p.y, width: window.innerWidth, height: window.innerHeight};");
    if (place != nlohmann::json({{"height", 360}, {"width", 680}, {"x", 620}, {"y", 0}}))
      failure += "placed at " + place.dump() + "\n";

    emit(copilot("sessionState", {{"state", "listening"}}));
    emit(copilot("transcriptFinal", {{"segmentId", "s1"},
                                     {"turnSeq", 1},
                                     {"source", "interviewer"},
                                     {"text", "Tell me about your last project?"},
                                     {"sttMs", 300},
                                     {"provider", "openAi"}}));
    emit(copilot("generationStarted", {{"requestId", "r1"},
                                       {"turnSeq", 1},
                                       {"mode", "interview"},
                                       {"provider", "openAi"},
                                       {"model", "m"},
                                       {"speculative", false}}));
    const std::string answer =
        "<type>INTERVIEW</type><script>I led the billing rewrite at [FILL: company].\n\nWe moved the work to a queue:\n"
        "```python\ndef run(queue):\n    return queue.pop()\n```\n</script><points>- queue</points>";
    int seq = 0;
    for (std::size_t i = 0; i < answer.size(); i += 9) {
      emit(copilot("tokenDelta", {{"requestId", "r1"}, {"seq", ++seq}, {"delta", answer.substr(i, 9)}}));
    }
    emit(copilot("generationCompleted", {{"requestId", "r1"}, {"ttftMs", 410}, {"totalMs", 1900}}));
    overlay.wait_for("document.querySelector('.answer-code') && document.body.innerText.includes('AI RESPONSE')");
    screenshot_overlay(shots / "overlay-answer-en-US.png");

    // A solid green window right under the overlay, which stays on top.
    backdrop = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{"display", "-geometry", "680x360+620+0", "-size", "680x360", "xc:#00ff00"});
    // It has shown once the surface lets green through (bounded: it may never).
    for (int i = 0; i < 100 && screen_pixel(626, 150).g < 10; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    emit(copilot("uiAction", {{"action", "showStealthPattern"}}));
    overlay.wait_for("document.querySelector('[data-stealth-pattern]')");
    screenshot_overlay(shots / "overlay-pattern.png");
    test::run_program({"import", "-window", "root", (shots / "screen.png").string()});
    // The marker: 32 x 32, 1 pixel from the overlay's top and right edges.
    for (const auto& [x, y] :
         {std::pair{620 + 680 - 1 - 32, 1}, std::pair{620 + 680 - 2, 32}, std::pair{620 + 680 - 17, 16}}) {
      const Rgb p = screen_pixel(x, y);
      if (p.r < 250 || p.g > 30 || p.b < 130 || p.b > 155)
        failure += "no marker at " + std::to_string(x) + "," + std::to_string(y) + "\n";
    }
    const Rgb outside = screen_pixel(620 + 680 - 1 - 33, 40);
    if (outside.r >= 250) failure += "the marker reaches past its square\n";
    // An empty spot of the surface: black at 0.88 over the green backdrop.
    const Rgb surface = screen_pixel(626, 150);
    if (std::abs(surface.r) > 4 || std::abs(surface.g - 31) > 4 || std::abs(surface.b) > 4) {
      failure += "surface " + std::to_string(surface.r) + "," + std::to_string(surface.g) + "," +
                 std::to_string(surface.b) + "\n";
    }
    emit(copilot("uiAction", {{"action", "hideStealthPattern"}}));
    overlay.wait_for("!document.querySelector('[data-stealth-pattern]')");

    overlay.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
    overlay.wait_for("document.documentElement.lang === 'id-ID' && document.querySelector('.overlay-surface')");
    screenshot_overlay(shots / "overlay-idle-id-ID.png");
    const auto idle = overlay.evaluate("return document.body.innerText;");
    if (idle.get<std::string>().find("Mulai sesi") == std::string::npos) failure += "no Indonesian start button\n";

    // The user drags the window elsewhere; after a reload the page puts it back there.
    const std::string id = overlay.window_id();
    test::run_program({"xdotool", "windowmove", id, "900", "500"});
    overlay.wait_for(
        "Object.entries(localStorage).some(([k, v]) => k.startsWith('mirtoai:window-pos:') && v === "
        "'{\"x\":900,\"y\":500}')");
    overlay.reload();
    overlay.wait_for("document.querySelector('.overlay-surface')");
    const auto back = overlay.evaluate(
        "for (let i = 0; i < 100; i++) { const p = await window.__PARLUNE_BRIDGE__.window.outerPosition();"
        " if (p.x === 900 && p.y === 500) return p; await new Promise((r) => requestAnimationFrame(r)); }"
        " return await window.__PARLUNE_BRIDGE__.window.outerPosition();");
    if (back != nlohmann::json({{"x", 900}, {"y", 500}})) failure += "after a reload at " + back.dump() + "\n";
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

// Click-through lets a real click pass to what is under the overlay, and the
// docked tab sits at the monitor's edge; both photographed.
TEST(OverlayPage, ClickThroughAndTheDockedTab) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver settings(desktop.desktop().windows, "settings");
  PageDriver overlay(desktop.desktop().windows, "overlay");
  const std::filesystem::path shots = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "overlay";
  std::filesystem::create_directories(shots);
  const auto run = run_program_with(desktop, settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell')");
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    overlay.wait_for("document.querySelector('.overlay-surface') && document.fonts.status === 'loaded'");
    overlay.evaluate(
        "window.__clicks = 0; addEventListener('pointerdown', () => window.__clicks++, true); return true;");
    const auto set_click_through = [&](bool on) {
      overlay.evaluate(std::string("await window.__PARLUNE_BRIDGE__.invoke('set_window_mode', {clickThrough: ") +
                       (on ? "true" : "false") + "}); return true;");
    };
    const auto click_surface = [] { test::run_program({"xdotool", "mousemove", "900", "200", "click", "1"}); };
    // The click let through comes before the one taken, so one counted click
    // shows the first went past the page.
    set_click_through(true);
    click_surface();
    set_click_through(false);
    click_surface();
    overlay.wait_for("window.__clicks > 0");
    if (const int clicks = overlay.evaluate("return window.__clicks;").get<int>(); clicks != 1) {
      failure += "the page took " + std::to_string(clicks) + " clicks of two, one through click-through\n";
    }

    overlay.evaluate("await window.__PARLUNE_BRIDGE__.invoke('set_overlay_docked', {docked: true}); return true;");
    overlay.wait_for(
        "document.querySelector('.overlay-docked-tab') && window.innerWidth === 28 && window.innerHeight === 64");
    test::run_program({"import", "-window", "root", (shots / "overlay-docked-screen.png").string()});
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
