// Memory of the desktop program left idle on a set-up user's fresh data
// folder, a minute after its start (both windows made, the overlay hidden):
// the proportional set size (PSS) of every process it runs, itself and all
// below it. Against bare WebKitGTK programs with the same two windows of
// one-element pages: painted as the program paints its pages (the overlay
// translucent, composited and warmed while hidden on software GL; the settings
// page without the compositor there), with WebKit's own tile painting and with
// the program's (on the CPU there); and plain, with WebKit's own settings.
// Medians of three runs, taken in turn; the anonymous part of the total too,
// which other programs on the machine mapping the same libraries do not
// split as they split the rest of the PSS. Run under
// tests/headless-env --wm; `--bare like-program|plain gpu|software` runs a
// bare program itself.
#include <gtk/gtk.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bare_windows.h"
#include "desktop_gui/set_up_user.h"
#include "desktop_runs.h"
#include "platform/linux/gl_renderer.h"
#include "platform/linux/gtk_window_host.h"
#include "process_family.h"
#include "support/process.h"

namespace {

constexpr int kRuns = 3;

int run_bare(const std::string& kind, bool gpu) {
  gtk_init(nullptr, nullptr);
  if (kind == "plain") {
    (void)parlune::bench::open_bare_windows(nullptr, false);
  } else {
    (void)parlune::bench::open_program_like_windows(webkit_web_context_new(), gpu);
  }
  gtk_main();
  return 0;
}

using Sizes = std::map<std::string, double>;

// Every process of the program by kind: itself, the network process, the
// page processes largest first, and any other; then their total.
Sizes measure(const std::vector<std::string>& argv, const std::string& variable, std::chrono::seconds idle) {
  const std::string home = std::filesystem::temp_directory_path() / ("idle-memory-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  for (const char* folder : {"", "/data", "/config", "/cache"}) std::filesystem::create_directories(home + folder);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  Sizes sizes;
  if (!parlune::platform::linux_desktop::seed_set_up_user(home + "/data/com.mirtoai.desktop")) return sizes;
  if (!variable.empty()) setenv(variable.c_str(), "1", 1);
  {
    parlune::test::ChildProcess program(argv);
    if (!variable.empty()) unsetenv(variable.c_str());
    std::this_thread::sleep_for(idle);
    std::vector<double> web;
    // The program is this one's only child, the first after itself.
    const std::vector<pid_t> members = parlune::bench::family(getpid());
    double anonymous = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
      const pid_t pid = members[i];
      const std::string command = parlune::bench::read_text("/proc/" + std::to_string(pid) + "/cmdline");
      const double size = parlune::bench::pss_mb(pid);
      anonymous += parlune::bench::pss_mb(pid, "Pss_Anon:");
      if (i == 1)
        sizes["1 main"] = size;
      else if (command.find("WebKitWebProcess") != std::string::npos)
        web.push_back(size);
      else if (command.find("WebKitNetworkProcess") != std::string::npos)
        sizes["2 network"] += size;
      else
        sizes["4 other"] += size;
    }
    std::sort(web.rbegin(), web.rend());
    for (std::size_t i = 0; i < web.size(); ++i) sizes["3 web " + std::to_string(i + 1)] = web[i];
    double total = 0;
    for (const auto& [name, size] : sizes) total += size;
    sizes["5 total"] = total;
    sizes["6 anonymous"] = anonymous;
  }
  std::filesystem::remove_all(home);
  return sizes;
}

struct Case {
  std::string title;
  std::vector<std::string> argv;
  std::string variable;  // set to 1 for the program, if any
  std::map<std::string, std::vector<double>> runs;

  double median(const std::string& name) {
    auto& sizes = runs[name];
    std::sort(sizes.begin(), sizes.end());
    return sizes.empty() ? 0 : sizes[sizes.size() / 2];
  }
};

}  // namespace

// The arguments, if any: the idle time in seconds (60 by default).
int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--bare") return run_bare(argv[2], std::string(argv[3]) == "gpu");
  const auto idle = std::chrono::seconds(parlune::bench::run_count(argc, argv, 60));
  const auto renderer = parlune::platform::linux_desktop::gl_renderer();
  const std::string gl =
      renderer && !parlune::platform::linux_desktop::software_renderer(*renderer) ? "gpu" : "software";
  std::vector<Case> cases = {
      {"desktop program", {PARLUNE_DESKTOP_PROGRAM}, "", {}},
      {"bare, composited like the program", {"/proc/self/exe", "--bare", "like-program", gl}, "", {}},
      {"bare, composited and tiles painted like the program",
       {"/proc/self/exe", "--bare", "like-program", gl},
       gl == "gpu" ? "" : parlune::platform::linux_desktop::kCpuPaintingVariable,
       {}},
      {"bare, plain", {"/proc/self/exe", "--bare", "plain", gl}, "", {}},
  };
  for (int run = 0; run < kRuns; ++run) {
    for (auto& one : cases) {
      for (const auto& [name, size] : measure(one.argv, one.variable, idle)) one.runs[name].push_back(size);
    }
  }
  std::cout << "idle memory " << idle.count() << " s after the start, PSS of every process (MB, median of " << kRuns
            << " runs), GL: " << renderer.value_or("none") << "\n";
  for (auto& one : cases) {
    std::cout << one.title << "\n";
    for (const auto& [name, sizes] : one.runs) {
      std::cout << "  " << std::setw(10) << std::left << name.substr(2) << std::right << std::fixed
                << std::setprecision(1) << std::setw(8) << one.median(name) << '\n';
    }
  }
  for (const char* part : {"5 total", "6 anonymous"}) {
    const double program = cases[0].median(part);
    std::cout << std::setprecision(2) << "ratio of the " << (part + 2)
              << " to the bare program composited like it: " << program / cases[1].median(part)
              << " (goal <= 1.25); with its tiles painted like it too: " << program / cases[2].median(part)
              << "; to the plain bare program: " << program / cases[3].median(part) << "\n";
  }
  return 0;
}
