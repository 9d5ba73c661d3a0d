// The settings page in the real program on the Linux desktop: the program's own
// run on a seeded data folder, each shown tab chosen with a real click, and a
// screenshot of every one in WebKitGTK, in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "lifecycle/entry.h"
#include "platform/linux/gtk_page_window.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Drives the program from a thread of its own; the page runs on the UI thread.
class Driver {
 public:
  explicit Driver(WindowHost& windows) : windows_(windows) {}

  // Runs an async function body in the settings page and returns its awaited result.
  json evaluate(const std::string& body) {
    auto result = std::make_shared<std::promise<Result<std::string, std::string>>>();
    auto answer = result->get_future();
    on_ui([this, body, result] {
      auto page = std::dynamic_pointer_cast<GtkPageWindow>(windows_.window("settings"));
      if (!page) return result->set_value(unexpected(std::string("no settings window")));
      page->evaluate_for_test(body, [result](Result<std::string, std::string> done) { result->set_value(std::move(done)); });
    });
    if (answer.wait_for(60s) != std::future_status::ready) throw std::runtime_error("the page did not answer: " + body);
    auto text = answer.get();
    if (!text) throw std::runtime_error(text.error() + " in: " + body);
    return json::parse(*text);
  }

  // Runs a body in the page without waiting for it: the page may go away meanwhile.
  void start(const std::string& body) {
    on_ui([this, body] {
      if (auto page = std::dynamic_pointer_cast<GtkPageWindow>(windows_.window("settings"))) {
        page->evaluate_for_test(body, [](Result<std::string, std::string>) {});
      }
    });
  }

  // Waits, on page promises, until the script's condition holds after two painted frames.
  // A page that is replaced meanwhile (its first load, a reload) is asked again.
  void wait_for(const std::string& condition) {
    const std::string body = "return await new Promise((resolve) => { const check = () => (" + condition +
                             ") ? requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))) :"
                             " requestAnimationFrame(check); check(); });";
    for (int attempt = 0;; ++attempt) {
      try {
        evaluate(body);
        return;
      } catch (const std::runtime_error& error) {
        if (attempt == 20 || std::string(error.what()).find("no longer reachable") == std::string::npos) throw;
      }
    }
  }

  // A real pointer click in the middle of the element the selector finds.
  void click(const std::string& selector) {
    const auto box = evaluate("const r = document.querySelector(" + json(selector).dump() +
                              ").getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2};");
    ASSERT_TRUE(test::run_program({"xdotool", "mousemove", "--window", window_id(), std::to_string(box["x"].get<int>()),
                                   std::to_string(box["y"].get<int>()), "click", "1"}));
  }

  void screenshot(const std::string& name) {
    std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
    EXPECT_TRUE(test::run_program({"import", "-window", window_id(), std::string(PARLUNE_SCREENSHOT_DIR) + "/" + name}));
  }

  std::string window_id() {
    if (window_id_.empty()) {
      const auto found = test::program_output({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Parlune"});
      std::istringstream(found.value_or("")) >> window_id_;
    }
    return window_id_;
  }

  void on_ui(std::function<void()> job) {
    auto* posted = new std::function<void()>(std::move(job));
    g_idle_add([](gpointer data) -> gboolean {
      std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
      (*run)();
      return G_SOURCE_REMOVE;
    }, posted);
  }

 private:
  WindowHost& windows_;
  std::string window_id_;
};

// A set-up user: the configuration says the first-run wizard is done.
void seed(const std::filesystem::path& data_folder) {
  std::filesystem::create_directories(data_folder);
  const std::string config =
      R"({"profileId":null,"sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian",)"
      R"("translations":false,"answerStyle":"natural","answerLength":"balanced","mode":"interview","accessMode":"ownKey",)"
      R"("codingLanguage":"Python","interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic",)"
      R"("generationLimit":0,"transcriptionTerms":[]})";
  ASSERT_TRUE(test::run_program({"sqlite3", (data_folder / "mirtoai.db").string(),
                                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                 "INSERT INTO settings VALUES ('assistant_config', '" + config + "');"}));
}

const char* const kErrorsRecorded =
    "window.__settingsErrors = window.__settingsErrors || []; window.addEventListener('error', (e) => window.__settingsErrors.push(String(e.message)));"
    "window.addEventListener('unhandledrejection', (e) => window.__settingsErrors.push(String(e.reason))); return true;";

// The shown tabs and the element that opens each: a sidebar button or a section tab.
struct Tab {
  const char* id;
  const char* opener;
};
const Tab kTabs[] = {
    {"dashboard", ".settings-nav-item:nth-child(1)"},
    {"workspace", ".settings-nav-item:nth-child(2)"},
    {"practice", ".settings-nav-item:nth-child(3)"},
    {"tutorials", "button[aria-label='Video tutorial'], button[aria-label='Video tutorials']"},
    {"general", ".settings-tools button:first-child"},
    {"providers", "#settings-tab-providers"},
    {"appearance", "#settings-tab-appearance"},
    {"hotkeys", "#settings-tab-hotkeys"},
    {"privacy", "#settings-tab-privacy"},
    {"diagnostics", "#settings-tab-diagnostics"},
};

TEST(SettingsTabs, EveryShownTabInBothLanguages) {
  gtk_init(nullptr, nullptr);
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  seed(data_folder);
  LinuxDesktop desktop(data_folder);
  Driver driver(desktop.desktop().windows);

  std::string failure;
  std::thread steps([&] {
    try {
      driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      for (const char* locale : {"en-US", "id-ID"}) {
        if (std::string(locale) == "id-ID") {
          driver.evaluate("localStorage.setItem('mirtoai_locale', 'id-ID'); location.reload(); return true;");
          driver.wait_for("document.documentElement.lang === 'id-ID' && document.querySelector('.settings-shell') && "
                          "document.fonts.status === 'loaded'");
        }
        driver.evaluate(kErrorsRecorded);
        for (const auto& tab : kTabs) {
          driver.click(tab.opener);
          driver.wait_for(std::string("document.querySelector('[data-guide-page=\"") + tab.id + "\"]')");
          driver.screenshot(std::string("settings-") + tab.id + "-" + locale + ".png");
        }
        const auto errors = driver.evaluate("return window.__settingsErrors;");
        if (!errors.empty()) failure += std::string(locale) + ": page errors " + errors.dump() + "\n";
      }
    } catch (const std::exception& error) {
      failure += error.what();
    }
    // The page quits as a user would: the real shutdown ends the run.
    if (failure.empty()) driver.start("window.__PARLUNE_BRIDGE__.invoke('app_exit', {});");
    else driver.on_ui([&] { desktop.desktop().windows.exit(3); });
  });
  std::ostringstream errors;
  const int code = lifecycle::run(desktop.desktop(), errors);
  steps.join();
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(failure, "");
  EXPECT_EQ(code, 0) << errors.str();
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
