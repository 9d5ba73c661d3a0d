// Drives a real page window from a thread of the test: scripts run in the page
// on the UI thread and their awaited results come back here; clicks are real
// pointer clicks through xdotool.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lifecycle/entry.h"
#include "platform/linux/gtk_page_window.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {

// Drives the program from a thread of its own; the page runs on the UI thread.
class PageDriver {
 public:
  PageDriver(WindowHost& windows, std::string label) : windows_(windows), label_(std::move(label)) {}

  // Runs an async function body in the page and returns its awaited result.
  nlohmann::json evaluate(const std::string& body) {
    auto text = ask(body, std::chrono::seconds(60));
    if (!text) throw std::runtime_error(text.error() + " in: " + body);
    return nlohmann::json::parse(*text);
  }

  // Runs a body in the page without waiting for it: the page may go away meanwhile.
  void start(const std::string& body) {
    on_ui([this, body] {
      if (auto page = std::dynamic_pointer_cast<GtkPageWindow>(windows_.window(label_))) {
        page->evaluate_for_test(body, [](Result<std::string, std::string>) {});
      }
    });
  }

  // Waits until the script's condition holds, then for two painted frames. The
  // condition is asked anew in whatever page is there: a page replaced
  // meanwhile (its first load, a reload) may never answer a question put to
  // the page before it, and a condition that throws has not held yet.
  void wait_for(const std::string& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string holds = "return Boolean(" + condition + ");";
    const std::string painted =
        "return await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => "
        "resolve(true))));";
    std::string last = "it never held";
    while (std::chrono::steady_clock::now() < deadline) {
      auto held = ask(holds, std::chrono::seconds(5));
      if (held && *held == "true") {
        held = ask(painted, std::chrono::seconds(5));
        if (held) return;
      }
      if (!held) last = held.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the page did not come to " + condition + " (" + last + ")");
  }

  // Runs `before` in the page, reloads it and waits until the new page has
  // loaded. The reload is not awaited (its answer may be lost with the page),
  // and a mark on the old page keeps a later wait from holding there.
  void reload(const std::string& before = "") {
    start("window.__beforeReload = true; " + before + " location.reload();");
    wait_for("!window.__beforeReload && document.readyState === 'complete'");
  }

  // A real pointer click in the middle of the element the selector finds.
  void click(const std::string& selector) { point_at(selector, {"click", "1"}, "click"); }

  // The real pointer moved to the middle of the element the selector finds.
  void hover(const std::string& selector) { point_at(selector, {}, "hover over"); }

  void screenshot(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    if (!test::run_program({"import", "-window", window_id(), file.string()}))
      throw std::runtime_error("no screenshot " + file.string());
  }

  // The page's X window: the visible program window of the page's size (the
  // program's windows share their title).
  std::string window_id() {
    if (window_id_.empty()) {
      const auto size = evaluate("return {width: window.innerWidth, height: window.innerHeight};");
      const std::string wanted = "WIDTH=" + std::to_string(size["width"].get<int>()) +
                                 "\nHEIGHT=" + std::to_string(size["height"].get<int>()) + "\n";
      const auto ids = test::wait_for_visible_windows("Parlune", test::TitleMatch::Start, test::kProgramLimit);
      std::string first;
      for (const auto& id : ids) {
        if (first.empty()) first = id;
        const auto geometry = test::program_output({"xdotool", "getwindowgeometry", "--shell", id}).value_or("");
        if (geometry.find(wanted) != std::string::npos) return window_id_ = id;
      }
      // A lone window whose size differs (a window manager's adjustment) is still this page's.
      window_id_ = first;
    }
    return window_id_;
  }

  // Runs a job on the UI thread, later.
  void on_ui(std::function<void()> job) {
    auto* posted = new std::function<void()>(std::move(job));
    g_idle_add(
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
          (*run)();
          return G_SOURCE_REMOVE;
        },
        posted);
  }

 private:
  void point_at(const std::string& selector, const std::vector<std::string>& then, const std::string& what) {
    const auto box = evaluate("const r = document.querySelector(" + nlohmann::json(selector).dump() +
                              ").getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2};");
    std::vector<std::string> command{"xdotool",
                                     "mousemove",
                                     "--window",
                                     window_id(),
                                     std::to_string(box["x"].get<int>()),
                                     std::to_string(box["y"].get<int>())};
    command.insert(command.end(), then.begin(), then.end());
    if (!test::run_program(command)) throw std::runtime_error("xdotool could not " + what + " " + selector);
  }

  // The page's JSON answer to an async function body, or why there is none; an
  // answer later than `limit` is dropped.
  Result<std::string, std::string> ask(const std::string& body, std::chrono::seconds limit) {
    auto result = std::make_shared<std::promise<Result<std::string, std::string>>>();
    auto answer = result->get_future();
    on_ui([this, body, result] {
      auto page = std::dynamic_pointer_cast<GtkPageWindow>(windows_.window(label_));
      if (!page) return result->set_value(unexpected("no window " + label_));
      page->evaluate_for_test(body,
                              [result](Result<std::string, std::string> done) { result->set_value(std::move(done)); });
    });
    if (answer.wait_for(limit) != std::future_status::ready) return unexpected(std::string("the page did not answer"));
    return answer.get();
  }

  WindowHost& windows_;
  std::string label_;
  std::string window_id_;
};

// How a run of the program went: its exit code, what its steps found wrong
// (empty when nothing) and what it wrote on its error stream.
struct ProgramRun {
  int code = -1;
  std::string failure;
  std::string errors;
};

// Runs the program while `steps` drive it from a thread of their own; a step
// may add to the failure text or throw. Then the page quits as a user would, so
// the real shutdown ends the run, or on failure the program exits with 3.
inline ProgramRun run_program_with(LinuxDesktop& desktop, PageDriver& driver,
                                   const std::function<void(std::string& failure)>& steps) {
  ProgramRun run;
  std::thread driving([&] {
    try {
      steps(run.failure);
    } catch (const std::exception& error) {
      run.failure += error.what();
    }
    if (run.failure.empty())
      driver.start("window.__PARLUNE_BRIDGE__.invoke('app_exit', {});");
    else
      driver.on_ui([&] { desktop.desktop().windows.exit(3); });
  });
  std::ostringstream errors;
  run.code = lifecycle::run(desktop.desktop(), errors);
  driving.join();
  run.errors = errors.str();
  return run;
}

// The overlay as it shows on the screen, with the desktop behind its translucent
// surface: its region of the root window (the window alone has no backdrop).
inline bool screenshot_overlay(const std::filesystem::path& file) {
  return test::run_program({"import", "-window", "root", "-crop", "680x360+620+0", file.string()});
}

}  // namespace parlune::platform::linux_desktop
