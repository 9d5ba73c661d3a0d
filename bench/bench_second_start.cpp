// A second start of the running program, as a launcher makes it to bring the
// settings window back: from the exec of the second process to that window
// painted on the screen again. The real program on a set-up user's fresh data
// folder, its settings window minimized once its start has settled; against a
// bare WebKitGTK program (a GtkApplication whose second start activates the
// first) with a one-element page in a window like the settings one, painted
// the same way, which it presents again. "Painted" is a patch of the screen the
// window covers holding again what it held before the minimize. Wall times in
// milliseconds; run under tests/headless-env --wm. `--bare` runs the bare
// program itself.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bare_windows.h"
#include "desktop_gui/set_up_user.h"
#include "desktop_runs.h"
#include "platform/linux/gl_renderer.h"
#include "process_family.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/x_windows.h"

// Last: Xlib's macros (Status, True) would rename the program's own names.
#include "screen_patch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBareTitle = "Bare settings";

// The settings page paints without the compositor on software GL, as the
// program's does (`composited` is false there).
int run_bare(bool composited) {
  GtkApplication* app = gtk_application_new("app.parlune.BenchSecondStart", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* application, gpointer with_compositor) {
                     if (GList* windows = gtk_application_get_windows(application)) {
                       gtk_window_present(GTK_WINDOW(windows->data));
                       return;
                     }
                     const auto settings = parlune::bench::bare_page_window(nullptr, "<p>settings</p>",
                                                                            *static_cast<bool*>(with_compositor));
                     gtk_window_set_title(GTK_WINDOW(settings.window), kBareTitle);
                     gtk_application_add_window(application, GTK_WINDOW(settings.window));
                     gtk_widget_show(settings.window);
                   }),
                   &composited);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_object_unref(app);
  return status;
}

struct SecondStart {
  double painted = 0;  // exec -> the window back on the screen
  double ended = 0;    // exec -> the second process ended
};

// Minimizes the program's window once its start has settled, starts it again
// and times both ends.
SecondStart start_again(const std::string& title, const std::vector<std::string>& argv) {
  const auto windows =
      parlune::test::wait_for_visible_windows(title, parlune::test::TitleMatch::Whole, std::chrono::seconds(60));
  if (windows.size() != 1) throw std::runtime_error("no single window titled " + title);
  parlune::bench::wait_settled(getpid());
  parlune::bench::ScreenPatch screen;
  const parlune::bench::Pixels painted = screen.read();
  (void)screen.time_until(painted, false, [&] {
    XIconifyWindow(screen.display(), std::stoul(windows.front()), DefaultScreen(screen.display()));
    XFlush(screen.display());
  });
  parlune::bench::wait_settled(getpid());
  SecondStart times;
  Clock::time_point exec;
  std::thread second;
  bool handed_over = false;
  times.painted = screen.time_until(painted, true, [&] {
    exec = Clock::now();
    second = std::thread([&] {
      parlune::test::ChildProcess again(argv);
      handed_over = again.wait();
      times.ended = std::chrono::duration<double, std::milli>(Clock::now() - exec).count();
    });
  });
  second.join();
  if (!handed_over) throw std::runtime_error("the second start failed");
  return times;
}

SecondStart program_run() {
  parlune::test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  if (!parlune::platform::linux_desktop::seed_set_up_user(home.path() / "com.mirtoai.desktop"))
    throw std::runtime_error("no set-up user");
  parlune::test::ChildProcess first({PARLUNE_DESKTOP_PROGRAM});
  auto times = start_again("Parlune", {PARLUNE_DESKTOP_PROGRAM});
  unsetenv("XDG_DATA_HOME");
  return times;
}

SecondStart bare_run(const std::string& mode) {
  parlune::test::ChildProcess first({"/proc/self/exe", "--bare", mode});
  return start_again(kBareTitle, {"/proc/self/exe", "--bare", mode});
}

}  // namespace

// `--bare composited|plain` runs the bare program; otherwise the one argument,
// if any, is the number of runs of each case (7 by default).
int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--bare") return run_bare(std::string(argv[2]) == "composited");
  using parlune::platform::linux_desktop::gl_renderer;
  using parlune::platform::linux_desktop::software_renderer;
  const auto renderer = gl_renderer();
  const std::string mode = renderer && !software_renderer(*renderer) ? "composited" : "plain";
  const int runs = parlune::bench::run_count(argc, argv, 7);
  std::vector<SecondStart> program, bare;
  try {
    for (int i = 0; i < runs; ++i) {
      program.push_back(program_run());
      bare.push_back(bare_run(mode));
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  using parlune::bench::median_of;
  const double painted = median_of(program, &SecondStart::painted);
  const double base = median_of(bare, &SecondStart::painted);
  std::cout << std::fixed << std::setprecision(1) << "second start: exec -> settings window painted again, median of "
            << runs << " runs (ms): painted / second process ended\n"
            << "  desktop program (set-up user): " << painted << " / " << median_of(program, &SecondStart::ended)
            << "\n"
            << "  bare GtkApplication:           " << base << " / " << median_of(bare, &SecondStart::ended) << "\n"
            << "  ratio to the bare program: " << std::setprecision(2) << painted / base << " (goal <= 1.3)\n";
  return 0;
}
