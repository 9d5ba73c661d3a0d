// From the creation of the settings window to the page's first shown section,
// with the program's real set-up on a fresh data folder (the overlay's window is
// created first, as the set-up does): a set-up user lands on the dashboard, a
// fresh one on the first-run wizard. The baseline is the same window loading a
// one-element page from the same scheme. Wall times in milliseconds, with the
// phases between: the page's load start, its document received, its modules
// evaluated, its scripts run, the boot's two answers sent by the core; then every
// "parlune:" mark the page made, as the profile of its boot.
//
// One more case bounds what drawing the page before its script could give: the
// dashboard's first section as the page drew it, kept as plain markup with the
// page's styles and no script of its own, served in the program's start.
//
// With PARLUNE_PAINT_TIMELINE naming a file, each run's steps are appended to
// it for bench/profile-first-paint, which cuts a system-wide profile at them.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "desktop_runs.h"
#include "lib/app_config.h"
#include "lib/embedded_pages.h"
#include "lib/page_serving.h"
#include "lifecycle/entry.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/linux_desktop.h"
#include "rt/oneshot.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

constexpr const char* kMarkScript = "requestAnimationFrame(() => performance.mark('parlune:first-section'));";

bool is_settings_document(std::string_view path) { return path == "/settings.html" || path == "/settings"; }

std::string page_policy() { return lib::parse_app_config(lib::application_configuration_document())->csp; }

// `page` (with the mark's script) for the settings page, the mark's script, else
// what `fallback` serves.
Result<platform::ServedPage, std::string> static_page_or(std::string_view path, std::string page,
                                                         const platform::PageServer& fallback) {
  if (path == "/mark.js") return platform::ServedPage{"/mark.js", "text/javascript", kMarkScript, std::nullopt};
  if (!is_settings_document(path)) return fallback(path);
  static const std::string policy = page_policy();
  std::string csp = lib::page_csp(policy, page, {});
  return platform::ServedPage{"/settings.html", "text/html", std::move(page), std::move(csp)};
}

// The page as drawn, its scripts and preloads taken out and the mark's script put in.
std::string drawn_markup(PageDriver& driver) {
  auto markup = driver
                    .evaluate(
                        "const copy = document.documentElement.cloneNode(true);"
                        " copy.querySelectorAll('script, link[rel=modulepreload]').forEach((e) => e.remove());"
                        " return '<!doctype html>' + copy.outerHTML;")
                    .get<std::string>();
  const auto head_end = markup.find("</head>");
  if (head_end == std::string::npos) throw std::runtime_error("the drawn page has no head");
  markup.insert(head_end, R"(<script type="module" src="/mark.js"></script>)");
  return markup;
}

// The window host of the program, noting when the settings window is created.
class TimedWindows final : public WindowHost {
 public:
  explicit TimedWindows(WindowHost& inner) : inner_(inner) {}
  Result<std::shared_ptr<Window>, std::string> create_window(const WindowSpec& spec) override {
    if (spec.label == "settings") created_ms.store(now_ms());
    return inner_.create_window(spec);
  }
  std::shared_ptr<Window> window(std::string_view label) override { return inner_.window(label); }
  std::vector<std::shared_ptr<Window>> windows() override { return inner_.windows(); }
  Result<std::optional<Monitor>, std::string> primary_monitor() override { return inner_.primary_monitor(); }
  Status emit(std::string_view event, const nlohmann::ordered_json& payload,
              std::optional<std::string_view> target) override {
    return inner_.emit(event, payload, target);
  }
  bool can_exclude_from_capture() const override { return inner_.can_exclude_from_capture(); }
  rt::UiDispatch& ui() override { return inner_.ui(); }
  Result<int, std::string> run(std::function<Result<void, std::string>()> setup) override {
    return inner_.run(std::move(setup));
  }
  void exit(int code) override { inner_.exit(code); }
  // Notes when the core is asked for the settings document and when it has
  // answered; with `static_settings` set, that document is the markup instead.
  void set_page_server(PageServer server) override {
    inner_.set_page_server([this, server = std::move(server)](std::string_view path) {
      const bool document = is_settings_document(path);
      double expected = 0;
      if (document) document_asked_ms.compare_exchange_strong(expected, now_ms());
      auto served = static_settings ? static_page_or(path, *static_settings, server) : server(path);
      expected = 0;
      if (document) document_served_ms.compare_exchange_strong(expected, now_ms());
      return served;
    });
  }
  void set_window_event_handler(WindowEventHandler handler) override {
    inner_.set_window_event_handler(std::move(handler));
  }
  // Notes when the settings page's first boot calls are answered.
  void set_command_hook(CommandHook hook) override {
    inner_.set_command_hook([this, hook = std::move(hook)](platform::CommandCall&& call) {
      if (call.window.label != "settings" || (call.name != "assistant_get" && call.name != "account_status")) {
        return hook(std::move(call));
      }
      auto [sender, receiver] = rt::oneshot<platform::CommandAnswer>();
      std::swap(sender, call.responder);
      auto page = std::make_shared<rt::OneshotSender<platform::CommandAnswer>>(std::move(sender));
      std::move(receiver).then([this, page, name = call.name](Result<platform::CommandAnswer, rt::RecvError> answer) {
        {
          std::lock_guard lock(mutex_);
          boot_answers_.try_emplace(name, now_ms());
        }
        if (answer) page->send(std::move(*answer));
      });
      return hook(std::move(call));
    });
  }

  // When the later of the two was answered, 0 before both were.
  double boot_answered() {
    std::lock_guard lock(mutex_);
    if (boot_answers_.size() < 2) return 0;
    return std::max(boot_answers_.begin()->second, boot_answers_.rbegin()->second);
  }

  std::atomic<double> created_ms{0};
  std::atomic<double> document_asked_ms{0};
  std::atomic<double> document_served_ms{0};
  std::optional<std::string> static_settings;

 private:
  WindowHost& inner_;
  std::mutex mutex_;
  std::map<std::string, double> boot_answers_;
};

// Wall times of one page load, in milliseconds after the window was created.
struct Phases {
  Phases since(double created) const {
    Phases relative = *this;
    for (double* time :
         {&relative.load_start, &relative.document_asked, &relative.document_served, &relative.page_received,
          &relative.modules_evaluated, &relative.scripts_run, &relative.boot_answered, &relative.first_section}) {
      if (*time != 0) *time -= created;
    }
    for (auto& [name, time] : relative.marks) time -= created;
    relative.created = created;
    return relative;
  }

  double created = 0;  // when the window was created, as a wall time; the rest after it
  double load_start = 0;
  double document_asked = 0;   // by WebKit of the core; the settings page only
  double document_served = 0;  // by the core; the settings page only
  double page_received = 0;
  double modules_evaluated = 0;  // the settings page only
  double scripts_run = 0;
  double boot_answered = 0;  // the settings page only
  double first_section = 0;
  std::map<std::string, double> marks;  // the page's own, by name
};

using PhaseField = double Phases::*;
const std::vector<std::pair<const char*, PhaseField>> kPhaseNames = {
    {"load start", &Phases::load_start},
    {"document asked", &Phases::document_asked},
    {"document served", &Phases::document_served},
    {"page received", &Phases::page_received},
    {"modules evaluated", &Phases::modules_evaluated},
    {"scripts run", &Phases::scripts_run},
    {"boot answered", &Phases::boot_answered},
    {"first section", &Phases::first_section},
};

// Appends one run's steps to the timeline file, if one is named, earliest first:
// its name, then "step=seconds" on CLOCK_MONOTONIC, the clock `perf record -k
// CLOCK_MONOTONIC` stamps samples with.
void note_timeline(const char* name, const Phases& run) {
  static const char* const path = std::getenv("PARLUNE_PAINT_TIMELINE");
  if (path == nullptr || run.created == 0) return;  // a run that measured nothing
  std::vector<std::pair<double, std::string>> steps = {{0, "created"}, {run.page_received, "received"}};
  for (const auto& [mark, time] : run.marks) {
    steps.emplace_back(time, mark.starts_with("parlune:") ? mark.substr(8) : mark);
  }
  std::sort(steps.begin(), steps.end());
  const double wall_now = now_ms();
  const double steady_now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::ofstream out(path, std::ios::app);
  out << name << std::fixed << std::setprecision(6);
  for (const auto& [time, step] : steps)
    out << ' ' << step << '=' << steady_now - (wall_now - run.created - time) / 1000;
  out << '\n';
}

// The page's mark and its load's timings as wall times, awaited in the page;
// asked again while the page is replaced.
Phases page_phases(PageDriver& driver) {
  const std::string body =
      "return await new Promise((resolve) => { const check = () => {"
      " const mark = performance.getEntriesByName('parlune:first-section')[0];"
      " if (!mark) return requestAnimationFrame(check);"
      " const load = performance.getEntriesByType('navigation')[0];"
      " const evaluated = performance.getEntriesByName('parlune:modules-evaluated')[0];"
      " const at = (t) => performance.timeOrigin + t;"
      " resolve({origin: performance.timeOrigin, page: at(load.responseEnd),"
      "   evaluated: evaluated ? at(evaluated.startTime) : 0,"
      "   run: at(load.domContentLoadedEventStart), section: at(mark.startTime),"
      "   marks: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('parlune:'))"
      "     .concat(performance.getEntriesByType('paint'))"
      "     .map((m) => [m.name, at(m.startTime)])}); }; check(); });";
  for (int attempt = 0;; ++attempt) {
    try {
      const auto times = driver.evaluate(body);
      Phases phases;
      phases.load_start = times["origin"].get<double>();
      phases.page_received = times["page"].get<double>();
      phases.modules_evaluated = times["evaluated"].get<double>();
      phases.scripts_run = times["run"].get<double>();
      phases.first_section = times["section"].get<double>();
      for (const auto& mark : times["marks"])
        phases.marks.try_emplace(mark[0].get<std::string>(), mark[1].get<double>());
      return phases;
    } catch (const std::runtime_error& error) {
      if (attempt == 20 || std::string(error.what()).find("no longer reachable") == std::string::npos) throw;
    }
  }
}

// One start of the program on a fresh folder; the page quits it once measured.
// With `static_settings` the settings page is that markup; with `drawn` the
// page as drawn is kept there.
Phases settings_run(bool set_up, const std::string* static_settings = nullptr, std::string* drawn = nullptr) {
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  std::filesystem::create_directories(data_folder);
  if (set_up) seed_set_up_user(data_folder);
  LinuxDesktop linux_desktop(data_folder);
  const auto parts = linux_desktop.desktop();
  TimedWindows windows(parts.windows);
  if (static_settings != nullptr) windows.static_settings = *static_settings;
  Desktop desktop{windows,        parts.shortcuts,       parts.dialogs,    parts.notifications,
                  parts.tray,     parts.single_instance, parts.os_version, parts.credentials,
                  parts.launcher, parts.prompt,          parts.audio,      parts.update_installer,
                  parts.screen,   parts.stop_requests};
  PageDriver driver(windows, "settings");
  Phases phases;
  std::thread measure([&] {
    try {
      phases = page_phases(driver);
      phases.boot_answered = windows.boot_answered();
      phases.document_asked = windows.document_asked_ms.load();
      phases.document_served = windows.document_served_ms.load();
      phases = phases.since(windows.created_ms.load());
      if (drawn != nullptr) *drawn = drawn_markup(driver);
      driver.start("window.__PARLUNE_BRIDGE__.invoke('app_exit', {});");
    } catch (const std::exception& error) {
      std::cerr << error.what() << "\n";
      driver.on_ui([&] { windows.exit(3); });
    }
  });
  std::ostringstream errors;
  lifecycle::run(desktop, errors);
  measure.join();
  unsetenv("XDG_DATA_HOME");
  return phases;
}

constexpr const char* kOneElementPage =
    R"(<!doctype html><html><head><script type="module" src="/mark.js"></script></head><body><p>x</p></body></html>)";

Phases baseline_run() {
  test::TempFolder storage;
  GtkWindowHost host(storage.path());
  host.set_page_server([](std::string_view path) {
    return static_page_or(path, kOneElementPage, [](std::string_view) -> Result<platform::ServedPage, std::string> {
      return unexpected(std::string("no such page"));
    });
  });
  PageDriver driver(host, "settings");
  std::atomic<double> created{0};
  Phases phases;
  std::thread measure([&] {
    try {
      phases = page_phases(driver).since(created.load());
    } catch (const std::exception& error) {
      std::cerr << error.what() << "\n";
    }
    driver.on_ui([&] { host.exit(0); });
  });
  (void)host.run([&]() -> Result<void, std::string> {
    WindowSpec spec;
    spec.label = "settings";
    spec.title = "Parlune";
    spec.url = "settings.html";
    spec.width = 1200;
    spec.height = 780;
    created.store(now_ms());
    auto window = host.create_window(spec);
    if (!window) return unexpected(window.error());
    return (*window)->show();
  });
  measure.join();
  return phases;
}

// The median of each of the page's marks over the runs that made it, earliest first.
std::vector<std::pair<double, std::string>> median_marks(const std::vector<Phases>& runs) {
  std::map<std::string, std::vector<double>> times;
  for (const auto& run : runs) {
    for (const auto& [name, time] : run.marks) times[name].push_back(time);
  }
  std::vector<std::pair<double, std::string>> medians;
  for (auto& [name, values] : times) {
    std::sort(values.begin(), values.end());
    medians.emplace_back(values[values.size() / 2], name);
  }
  std::sort(medians.begin(), medians.end());
  return medians;
}

void print_marks(const char* title, const std::vector<Phases>& runs) {
  std::cout << "page marks, " << title << ", median ms after the window was created\n";
  double last = 0;
  for (const auto& [time, name] : median_marks(runs)) {
    std::cout << "  " << std::left << std::setw(34) << name << std::right << std::setw(6) << time << "  +"
              << time - last << "\n";
    last = time;
  }
}

}  // namespace
}  // namespace parlune::platform::linux_desktop

// The one argument, if any, is the number of runs of each case (15 by default).
int main(int argc, char** argv) {
  using namespace parlune::platform::linux_desktop;
  gtk_init(nullptr, nullptr);
  const int kRuns = parlune::bench::run_count(argc, argv, 15);
  std::vector<Phases> dashboard, wizard, baseline, static_in_program;
  std::string drawn;
  for (int i = 0; i < kRuns; ++i) {
    dashboard.push_back(settings_run(true, nullptr, i == 0 ? &drawn : nullptr));
    note_timeline("dashboard", dashboard.back());
    wizard.push_back(settings_run(false));
    note_timeline("wizard", wizard.back());
    baseline.push_back(baseline_run());
    note_timeline("bare", baseline.back());
    static_in_program.push_back(settings_run(true, &drawn));
    note_timeline("static", static_in_program.back());
  }
  std::size_t script_bytes = 0;
  for (const auto& page : parlune::pages::embedded_pages()) {
    if (page.path.starts_with("/assets/settings-") && page.path.ends_with(".js")) script_bytes = page.brotli.size();
  }
  using parlune::bench::median_of;
  const double base = median_of(baseline, &Phases::first_section);
  const double shown_dashboard = median_of(dashboard, &Phases::first_section);
  const double shown_wizard = median_of(wizard, &Phases::first_section);
  std::cout << "settings first section, median of " << kRuns << " runs (ms)\n"
            << "  dashboard (set-up user): " << shown_dashboard << "  ratio to baseline " << shown_dashboard / base
            << "\n"
            << "  wizard (fresh user):     " << shown_wizard << "  ratio to baseline " << shown_wizard / base << "\n"
            << "  baseline one-element page: " << base << "\n"
            << "  the dashboard's first section as static markup (" << drawn.size()
            << " bytes), no script: " << median_of(static_in_program, &Phases::first_section) << "  ratio "
            << median_of(static_in_program, &Phases::first_section) / base << "\n"
            << "  settings script: " << script_bytes << " bytes compressed\n"
            << "phases, median ms after the window was created: dashboard / wizard / baseline / static markup\n"
            << std::fixed << std::setprecision(0);
  // Phases the bare window has no part in.
  const auto program_only = [](PhaseField field) {
    return field == &Phases::boot_answered || field == &Phases::modules_evaluated || field == &Phases::document_asked ||
           field == &Phases::document_served;
  };
  for (const auto& [name, field] : kPhaseNames) {
    std::cout << "  " << std::left << std::setw(17) << name << std::right << std::setw(6) << median_of(dashboard, field)
              << std::setw(6) << median_of(wizard, field) << std::setw(6)
              << (program_only(field) ? 0.0 : median_of(baseline, field)) << std::setw(6)
              << median_of(static_in_program, field) << "\n";
  }
  print_marks("dashboard", dashboard);
  print_marks("wizard", wizard);
  print_marks("baseline", baseline);
  print_marks("static markup", static_in_program);
  return 0;
}
