// From the overlay's show to its page painted on the screen, for the first and
// the second show: the real program on a set-up user's fresh data folder, once
// its start has settled, shown by its key (Ctrl+Alt+H sent through XTest).
// Then the settings window opened again after a hide, from its show to its page
// back on the screen as it was before the hide.
// Beside it, a bare WebKitGTK view in a window made like the overlay's, shown
// the same way, with WebKit's own settings and without GPU compositing.
// "Painted" is the first screen grab of the window's top strip holding its
// white pixels (the overlay's start button and title, the bare page's white
// block). Each run starts with no compiled shaders on disk. Wall times in
// milliseconds; run under tests/headless-env --wm, whose compositor draws the
// translucent windows onto the root.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "desktop_runs.h"
#include "lifecycle/entry.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/linux_desktop.h"
#include "process_family.h"
#include "support/temp_database.h"

// Last: Xlib's macros (Status, True) would rename the program's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "screen_patch.h"

namespace parlune::platform::linux_desktop {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Where the overlay's page places it for a set-up user: centred at the top.
constexpr int kLeft = 620;
constexpr int kTop = 0;
constexpr int kWidth = 680;
constexpr int kStrip = 40;  // the toolbar's height

// The screen as the measuring thread sees it, on a connection of its own.
class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
  }
  ~Screen() { XCloseDisplay(display_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Near-white pixels in the window's top strip.
  int white_pixels() {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), kLeft, kTop, kWidth, kStrip, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    int count = 0;
    for (int y = 0; y < kStrip; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        if (((pixel >> 16) & 0xff) > 200 && ((pixel >> 8) & 0xff) > 200 && (pixel & 0xff) > 200) ++count;
      }
    }
    XDestroyImage(image);
    return count;
  }

  // Ctrl+Alt+H, pressed and released.
  void press_toggle_key() {
    const KeyCode keys[] = {XKeysymToKeycode(display_, XK_Control_L), XKeysymToKeycode(display_, XK_Alt_L),
                            XKeysymToKeycode(display_, XK_h)};
    for (KeyCode key : keys) XTestFakeKeyEvent(display_, key, True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    XFlush(display_);
  }

  // Milliseconds from `show` to the strip painted; throws after 20 s.
  double time_to_paint(const std::function<void()>& show) {
    const auto start = Clock::now();
    show();
    while (white_pixels() < kPainted) {
      if (ms_since(start) > 20000) throw std::runtime_error("the window never painted");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ms_since(start);
  }

  // Hides the window and waits until it left the screen.
  void hide(const std::function<void()>& hide_window) {
    hide_window();
    const auto start = Clock::now();
    while (white_pixels() > 0) {
      if (ms_since(start) > 20000) throw std::runtime_error("the window never left the screen");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  static constexpr int kPainted = 60;
  Display* display_;
};

struct Shows {
  double first = 0;
  double second = 0;
  double settings_again = 0;  // the real program only
};

// Waits while the hidden page loads: a hidden view paints nothing, so the
// condition is asked without waiting for frames.
void wait_loaded(PageDriver& driver, const std::string& condition) {
  const auto start = Clock::now();
  while (!driver.evaluate("return Boolean(" + condition + ");").get<bool>()) {
    if (ms_since(start) > 60000) throw std::runtime_error("the page never came to " + condition);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Mesa keeps compiled shaders on disk: each run starts with none, as the
// first start on a machine does.
class FreshShaderCache {
 public:
  FreshShaderCache() { setenv("MESA_SHADER_CACHE_DIR", folder_.path().c_str(), 1); }
  ~FreshShaderCache() { unsetenv("MESA_SHADER_CACHE_DIR"); }

 private:
  test::TempFolder folder_;
};

Shows overlay_run() {
  FreshShaderCache shaders;
  SetUpUserDesktop user;
  if (!user.seeded()) throw std::runtime_error("no set-up user");
  LinuxDesktop& desktop = user.desktop();
  PageDriver settings(desktop.desktop().windows, "settings");
  PageDriver overlay(desktop.desktop().windows, "overlay");
  Shows shows;
  const auto run = run_program_with(desktop, settings, [&](std::string&) {
    settings.wait_for("document.querySelector('.settings-shell')");
    wait_loaded(overlay, "document.querySelector('.overlay-surface') && document.fonts.status === 'loaded'");
    // Nothing of the settings page behind the overlay: the strip holds the overlay alone.
    (void)desktop.desktop().windows.window("settings")->hide();
    bench::wait_settled(getpid());
    Screen screen;
    screen.hide([] {});
    shows.first = screen.time_to_paint([&] { screen.press_toggle_key(); });
    screen.hide([&] { screen.press_toggle_key(); });
    shows.second = screen.time_to_paint([&] { screen.press_toggle_key(); });
    screen.hide([&] { screen.press_toggle_key(); });
    // The settings window's later opening: its page is loaded and painted once.
    auto window = desktop.desktop().windows.window("settings");
    bench::ScreenPatch middle;
    const bench::Pixels hidden = middle.read();
    (void)window->show();
    bench::wait_settled(getpid());
    const bench::Pixels painted = middle.read();
    if (painted == hidden) throw std::runtime_error("the settings window does not cover the middle of the screen");
    (void)middle.time_until(hidden, true, [&] { (void)window->hide(); });
    shows.settings_again = middle.time_until(painted, true, [&] { (void)window->show(); });
  });
  if (!run.failure.empty()) throw std::runtime_error(run.failure);
  return shows;
}

// Runs a job on the GTK main loop and waits for it.
void on_gtk(std::function<void()> job) {
  std::promise<void> done;
  auto* posted = new std::function<void()>([&] {
    job();
    done.set_value();
  });
  g_idle_add(
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
        (*run)();
        return G_SOURCE_REMOVE;
      },
      posted);
  done.get_future().wait();
}

// A bare WebKitGTK view in a window made like the overlay's (undecorated,
// translucent, above the others), with WebKit's own settings or painting
// without GPU compositing.
Shows bare_run(bool composited) {
  FreshShaderCache shaders;
  // WebKit's own painting: the program's host chose CPU painting for this
  // process's page processes on software GL.
  g_unsetenv(kCpuPaintingVariable);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare view");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, 360);
  gtk_window_move(GTK_WINDOW(window), kLeft, kTop);
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
    gtk_widget_set_visual(window, visual);
  gtk_widget_set_app_paintable(window, TRUE);
  WebKitWebContext* context = webkit_web_context_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);
  if (!composited) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  std::promise<void> loaded;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer promise) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<std::promise<void>*>(promise)->set_value();
                   }),
                   &loaded);
  webkit_web_view_load_html(view,
                            "<!doctype html><html><body style=\"margin:0;background:transparent\">"
                            "<div style=\"height:40px;background:#fff\"></div>"
                            "<div style=\"height:320px;background:rgb(0 0 0 / 88%)\"></div></body></html>",
                            nullptr);
  Shows shows;
  std::string failure;
  std::thread measure([&] {
    try {
      loaded.get_future().wait();
      bench::wait_settled(getpid());
      Screen screen;
      shows.first = screen.time_to_paint([&] { on_gtk([&] { gtk_widget_show(window); }); });
      screen.hide([&] { on_gtk([&] { gtk_widget_hide(window); }); });
      shows.second = screen.time_to_paint([&] { on_gtk([&] { gtk_widget_show(window); }); });
    } catch (const std::exception& error) {
      failure = error.what();
    }
    g_idle_add(
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  });
  gtk_main();
  measure.join();
  gtk_widget_destroy(window);
  if (!failure.empty()) throw std::runtime_error(failure);
  return shows;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop

// The one argument, if any, is the number of runs of each case (5 by default).
int main(int argc, char** argv) {
  using namespace parlune::platform::linux_desktop;
  gtk_init(nullptr, nullptr);
  const int kRuns = parlune::bench::run_count(argc, argv, 5);
  std::vector<Shows> overlay, bare, bare_uncomposited;
  try {
    for (int i = 0; i < kRuns; ++i) {
      overlay.push_back(overlay_run());
      bare.push_back(bare_run(true));
      bare_uncomposited.push_back(bare_run(false));
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  using parlune::bench::median_of;
  const double first = median_of(overlay, &Shows::first);
  const double base = median_of(bare, &Shows::first);
  std::cout << std::fixed << std::setprecision(1) << "overlay show -> painted, median of " << kRuns
            << " runs (ms): first show / second show\n"
            << "  overlay:                        " << first << " / " << median_of(overlay, &Shows::second) << "\n"
            << "  bare view:                      " << base << " / " << median_of(bare, &Shows::second) << "\n"
            << "  bare view, no GPU compositing:  " << median_of(bare_uncomposited, &Shows::first) << " / "
            << median_of(bare_uncomposited, &Shows::second) << "\n"
            << "  first show, ratio to the bare view: " << first / base << " (goal <= 1.5)\n"
            << "settings opened again, show -> page back on the screen: " << median_of(overlay, &Shows::settings_again)
            << " (goal: one frame after the map, as the bare view's second show)\n";
  return 0;
}
