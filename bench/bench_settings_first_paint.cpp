// From the creation of the settings window to the page's first shown section,
// with the program's real set-up on a fresh data folder (the overlay's window is
// created first, as the set-up does): a set-up user lands on the dashboard, a
// fresh one on the first-run wizard. The baseline is the same window loading a
// one-element page from the same scheme. Wall times in milliseconds.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lib/app_config.h"
#include "lib/embedded_pages.h"
#include "lib/page_serving.h"
#include "lifecycle/entry.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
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
  Status emit(std::string_view event, const nlohmann::ordered_json& payload, std::optional<std::string_view> target) override {
    return inner_.emit(event, payload, target);
  }
  rt::UiDispatch& ui() override { return inner_.ui(); }
  Result<int, std::string> run(std::function<Result<void, std::string>()> setup) override { return inner_.run(std::move(setup)); }
  void exit(int code) override { inner_.exit(code); }
  void set_page_server(PageServer server) override { inner_.set_page_server(std::move(server)); }
  void set_window_event_handler(WindowEventHandler handler) override { inner_.set_window_event_handler(std::move(handler)); }
  void set_command_hook(CommandHook hook) override { inner_.set_command_hook(std::move(hook)); }

  std::atomic<double> created_ms{0};

 private:
  WindowHost& inner_;
};

// The page's mark as wall time, awaited in the page; asked again while the page is replaced.
double first_section_ms(PageDriver& driver) {
  const std::string body =
      "return await new Promise((resolve) => { const check = () => { const m = performance.getEntriesByName("
      "'parlune:first-section')[0]; m ? resolve(performance.timeOrigin + m.startTime) : requestAnimationFrame(check); };"
      " check(); });";
  for (int attempt = 0;; ++attempt) {
    try {
      return driver.evaluate(body).get<double>();
    } catch (const std::runtime_error& error) {
      if (attempt == 20 || std::string(error.what()).find("no longer reachable") == std::string::npos) throw;
    }
  }
}

// One start of the program on a fresh folder; the page quits it once measured.
double settings_run(bool set_up) {
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  std::filesystem::create_directories(data_folder);
  if (set_up) seed_set_up_user(data_folder);
  LinuxDesktop linux_desktop(data_folder);
  const auto parts = linux_desktop.desktop();
  TimedWindows windows(parts.windows);
  Desktop desktop{windows, parts.shortcuts, parts.dialogs, parts.notifications, parts.tray, parts.single_instance,
                  parts.os_version, parts.credentials, parts.launcher, parts.prompt, parts.audio, parts.update_installer, parts.screen,
                  parts.stop_requests};
  PageDriver driver(windows, "settings");
  double elapsed = -1;
  std::thread measure([&] {
    try {
      elapsed = first_section_ms(driver) - windows.created_ms.load();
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
  return elapsed;
}

constexpr const char* kMarkScript = "requestAnimationFrame(() => performance.mark('parlune:first-section'));";

double baseline_run() {
  test::TempFolder storage;
  GtkWindowHost host(storage.path());
  const std::string csp = lib::parse_app_config(lib::application_configuration_document())->csp;
  host.set_page_server([&](std::string_view path) -> Result<platform::ServedPage, std::string> {
    if (path == "/mark.js") return platform::ServedPage{"/mark.js", "text/javascript", kMarkScript, std::nullopt};
    std::string page = R"(<!doctype html><html><head><script type="module" src="/mark.js"></script></head><body><p>x</p></body></html>)";
    return platform::ServedPage{std::string(path), "text/html", page, lib::page_csp(csp, page, {})};
  });
  PageDriver driver(host, "settings");
  double created = 0;
  double elapsed = -1;
  std::thread measure([&] {
    try {
      elapsed = first_section_ms(driver) - created;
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
    created = now_ms();
    auto window = host.create_window(spec);
    if (!window) return unexpected(window.error());
    return (*window)->show();
  });
  measure.join();
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace parlune::platform::linux_desktop

int main() {
  using namespace parlune::platform::linux_desktop;
  gtk_init(nullptr, nullptr);
  constexpr int kRuns = 15;
  std::vector<double> dashboard, wizard, baseline;
  for (int i = 0; i < kRuns; ++i) {
    dashboard.push_back(settings_run(true));
    wizard.push_back(settings_run(false));
    baseline.push_back(baseline_run());
  }
  std::size_t script_bytes = 0;
  for (const auto& page : parlune::pages::embedded_pages()) {
    if (page.path.starts_with("/assets/settings-") && page.path.ends_with(".js")) script_bytes = page.brotli.size();
  }
  const double base = median(baseline);
  std::cout << "settings first section, median of " << kRuns << " runs (ms)\n"
            << "  dashboard (set-up user): " << median(dashboard) << "  ratio to baseline " << median(dashboard) / base << "\n"
            << "  wizard (fresh user):     " << median(wizard) << "  ratio to baseline " << median(wizard) / base << "\n"
            << "  baseline one-element page: " << base << "\n"
            << "  settings script: " << script_bytes << " bytes compressed\n";
  return 0;
}
