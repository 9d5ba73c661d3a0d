// From the program's exec to both of its pages painted: the settings page's
// first screen and the overlay's page (painted while hidden, as the start warms
// it). The program's start as its main makes it (the instance taken, then the
// toolkit, the window host and the run) on a set-up user's fresh data folder,
// against the bare WebKitGTK program with the same two windows showing
// one-element pages, painted as the program paints its own (the overlay
// translucent and composited, warmed while hidden on software GL). Each runs
// as a process of its own started from here: the time runs from its exec.
// "Painted" is each page's first contentful paint, the wall clock of its page
// process. Wall times in milliseconds; run under tests/headless-env --wm.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bare_windows.h"
#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "desktop_runs.h"
#include "platform/linux/gl_renderer.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// The line a started program prints with its pages' paints (epoch milliseconds).
constexpr const char* kPaintedLine = "painted: ";

// The wall time of the page's first contentful paint; null before the page's
// own document is there (a view that has not loaded yet).
constexpr const char* kFirstPaintBody =
    "if (document.readyState === 'loading' && !document.body) return null;"
    "if (location.protocol === 'about:') return null;"
    "return await new Promise((resolve) => new PerformanceObserver((list) => {"
    " const paint = list.getEntries().find((entry) => entry.name === 'first-contentful-paint');"
    " if (paint) resolve(performance.timeOrigin + paint.startTime); }).observe({type: 'paint', buffered: true}));";

struct StartTimes {
  double settings = 0;
  double overlay = 0;
  double both = 0;
};

// Asked again while the page is not there yet or is replaced by its load.
double first_paint(PageDriver& driver) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      const auto time = driver.evaluate(kFirstPaintBody);
      if (time.is_number()) return time.get<double>();
    } catch (const std::runtime_error&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the page never painted");
}

// The program's start as main makes it; prints the pages' paints.
int run_program() {
  auto instance = std::make_unique<UnixSingleInstance>(kInstanceFolder);
  if (auto role = instance->take(); !role || *role != InstanceRole::First) return 1;
  gtk_init(nullptr, nullptr);
  const auto data_folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "com.mirtoai.desktop";
  LinuxDesktop desktop(data_folder, std::move(instance));
  PageDriver settings(desktop.desktop().windows, "settings");
  PageDriver overlay(desktop.desktop().windows, "overlay");
  StartTimes times;
  const auto run = run_program_with(desktop, settings, [&](std::string&) {
    times.settings = first_paint(settings);
    times.overlay = first_paint(overlay);
  });
  if (!run.failure.empty()) {
    std::cerr << run.failure << "\n";
    return 1;
  }
  std::cout << kPaintedLine << std::fixed << times.settings << ' ' << times.overlay << std::endl;
  return 0;
}

// The bare program's pages answer when loaded; shared with the answers still
// on their way should the wait end first.
struct BareWait {
  double overlay = 0;
  double settings = 0;
  int left = 2;
};

// One bare page's answer: where it goes.
struct BarePage {
  std::shared_ptr<BareWait> wait;
  double BareWait::*into;
};

void ask_first_paint(WebKitWebView* view, const BarePage& page) {
  webkit_web_view_call_async_javascript_function(
      view, kFirstPaintBody, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<BarePage> asked(static_cast<BarePage*>(data));
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value == nullptr) return;
        if (jsc_value_is_number(value)) {
          (*asked->wait).*(asked->into) = jsc_value_to_double(value);
          if (--asked->wait->left == 0) gtk_main_quit();
        }
        g_object_unref(value);
      },
      new BarePage(page));
}

// The bare program; prints its pages' paints.
int run_bare(bool gpu) {
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  const auto windows = bench::open_program_like_windows(context, gpu);
  auto wait = std::make_shared<BareWait>();
  const std::pair<WebKitWebView*, double BareWait::*> pages[] = {{windows.overlay.view, &BareWait::overlay},
                                                                 {windows.settings.view, &BareWait::settings}};
  for (const auto& [view, into] : pages) {
    g_signal_connect_data(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer data) {
          if (event != WEBKIT_LOAD_FINISHED) return;
          ask_first_paint(loaded, *static_cast<const BarePage*>(data));
        }),
        new BarePage{wait, into}, +[](gpointer data, GClosure*) { delete static_cast<BarePage*>(data); },
        GConnectFlags(0));
  }
  bool late = false;
  const guint bound = g_timeout_add_seconds(
      30,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &late);
  gtk_main();
  if (late) {
    std::cerr << "a bare page never painted\n";
    return 1;
  }
  g_source_remove(bound);
  std::cout << kPaintedLine << std::fixed << wait->settings << ' ' << wait->overlay << std::endl;
  return 0;
}

double epoch_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Starts the program or the bare one on a set-up user's fresh data folder and
// reads its paints, as milliseconds from its exec.
StartTimes started(const std::vector<std::string>& argv) {
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  if (!seed_set_up_user(home.path() / "com.mirtoai.desktop")) throw std::runtime_error("no set-up user");
  const double exec = epoch_ms();
  test::ChildProcess child(argv, true);
  std::optional<std::string> line;
  while ((line = child.read_line()) && !line->starts_with(kPaintedLine)) {
  }
  unsetenv("XDG_DATA_HOME");
  if (!line || !child.wait()) throw std::runtime_error(argv.back() + " did not paint both pages");
  std::istringstream paints(line->substr(std::string_view(kPaintedLine).size()));
  StartTimes times;
  paints >> times.settings >> times.overlay;
  times.settings -= exec;
  times.overlay -= exec;
  times.both = std::max(times.settings, times.overlay);
  return times;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop

// `--program` and `--bare gpu|software` start a program and print its paints;
// otherwise the one argument, if any, is the number of runs of each case (7 by default).
int main(int argc, char** argv) {
  using namespace parlune::platform::linux_desktop;
  if (argc > 1 && std::string(argv[1]) == "--program") return run_program();
  if (argc > 2 && std::string(argv[1]) == "--bare") return run_bare(std::string(argv[2]) == "gpu");
  const auto renderer = gl_renderer();
  const std::string gl = renderer && !software_renderer(*renderer) ? "gpu" : "software";
  const int kRuns = parlune::bench::run_count(argc, argv, 7);
  std::vector<StartTimes> program, bare;
  try {
    for (int i = 0; i < kRuns; ++i) {
      program.push_back(started({"/proc/self/exe", "--program"}));
      bare.push_back(started({"/proc/self/exe", "--bare", gl}));
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  using parlune::bench::median_of;
  const double both = median_of(program, &StartTimes::both);
  const double base = median_of(bare, &StartTimes::both);
  std::cout << std::fixed << std::setprecision(1) << "exec -> overlay and settings painted, median of " << kRuns
            << " runs (ms): both / settings / overlay\n"
            << "  desktop program (set-up user):  " << both << " / " << median_of(program, &StartTimes::settings)
            << " / " << median_of(program, &StartTimes::overlay) << "\n"
            << "  bare, painted like the program: " << base << " / " << median_of(bare, &StartTimes::settings) << " / "
            << median_of(bare, &StartTimes::overlay) << "\n"
            << "  ratio to the bare program: " << std::setprecision(2) << both / base << " (goal <= 1.3)\n";
  return 0;
}
