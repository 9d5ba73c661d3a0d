// Two real page windows on the program's own scheme, talking to the core
// through the bridge: commands, an error record, an unknown command, a stream
// channel, a binary result, a refused window operation, text that is not UTF-8
// in an event and a channel message, and local storage shared between the windows.
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app_session/app_session_state.h"
#include "lib/app_config.h"
#include "lib/command_registry.h"
#include "lib/page_serving.h"
#include "lifecycle/close_guard.h"
#include "lifecycle/commands.h"
#include "lifecycle/desktop_app.h"
#include "lifecycle/entry.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/memory/desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

using ::testing::ElementsAre;

// The module script runs after the document is parsed, so the elements `label` and `status` are
// there when it fills them. It shows the window's label and how far the script has come, which the
// screenshot then records.
constexpr const char* kFixturePage = R"html(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>fixture</title>
<script type="module" src="/fixture.js"></script>
<link rel="stylesheet" href="/fixture.css"></head>
<body><h1 id="label">page</h1><p id="status">loading</p></body></html>)html";

constexpr const char* kFixtureStyle = "body{background:#1d1b3a;color:#f3f0ff;font:20px sans-serif;margin:40px}";

// The script walks through the bridge one awaited step at a time and sends what it saw to the core
// with the `report` command, the value as JSON text. "ready" comes last, after both `listen` calls
// and the storage listener are in place, because the core answers it with events those listeners
// must catch.
constexpr const char* kFixtureScript = R"js(
const bridge = window.__PARLUNE_BRIDGE__;
const label = bridge.window.label;
document.getElementById("label").textContent = label;
const report = (what, value) => bridge.invoke("report", { label, what, value: JSON.stringify(value) });
async function main() {
  // Setters a hostile script could plant where the bridge builds its messages.
  let leaked = null;
  const planted = ["secret", "kind", "command", "args"];
  for (const key of planted) {
    Object.defineProperty(Object.prototype, key, { set() { leaked = this.secret ?? "set"; }, configurable: true });
  }
  const echoed = await bridge.invoke("echo", { text: "hi" });
  for (const key of planted) delete Object.prototype[key];
  await report("echo", echoed);
  await report("planted setters", leaked === null ? "never called" : "called");
  try { await bridge.invoke("fail", {}); } catch (error) { await report("failure", error); }
  try { await bridge.invoke("no_such_command", {}); } catch (error) { await report("unknown", error); }
  const received = [];
  let ended;
  const done = new Promise((resolve) => (ended = resolve));
  const id = bridge.registerCallback((message) => { received.push(message); if (message.end) ended(); });
  const streamed = await bridge.invoke("stream", { events: { __channel: String(id) } });
  await done;
  await report("stream", { received, streamed });
  const bytes = await bridge.invoke("voice", {});
  await report("binary", [Object.prototype.toString.call(bytes), Array.from(new Uint8Array(bytes))]);
  try { await bridge.window.setPosition({ x: 10, y: 20 }); await report("move", "allowed"); }
  catch (error) { await report("move", error); }
  await bridge.listen("odd-text", (event) => report("odd text", event.payload), label);
  await bridge.listen("write-storage", (event) => localStorage.setItem("shared", event.payload), label);
  window.addEventListener("storage", async (event) => {
    document.getElementById("status").textContent = "storage notice: " + event.newValue;
    await report("storage", { key: event.key, value: event.newValue });
    requestAnimationFrame(() => requestAnimationFrame(() => report("painted", true)));
  });
  // Hostile messages straight to the handler: each is refused, the page lives on.
  const post = (message) => window.webkit.messageHandlers.parlune.postMessage(message);
  const malformed = [{ secret: 1 }, { secret: null }, { secret: [] }, { secret: {} }, { kind: 5 }, { command: 5 },
    { args: 5 }, { args: "[]" }, { secret: 1, kind: "invoke", command: "echo", args: "{}" }, 5, "text", null];
  const refusals = [];
  for (const message of malformed) refusals.push(await post(message));
  await report("malformed", refusals);
  document.getElementById("status").textContent = "bridge ready";
  await report("ready", true);
}
main().catch((error) => report("error", String(error)));
)js";

// Serves both windows: any path but the script's and the style's gets the same document, so
// `index.html` and `practice.html` differ only in the label the script reads from the bridge.
Result<platform::ServedPage, std::string> fixture_file(std::string_view path) {
  const std::string csp = lib::parse_app_config(lib::application_configuration_document())->csp;
  if (path == "/fixture.js")
    return platform::ServedPage{"/fixture.js", "text/javascript", kFixtureScript, std::nullopt};
  if (path == "/fixture.css") return platform::ServedPage{"/fixture.css", "text/css", kFixtureStyle, std::nullopt};
  std::string page = kFixturePage;
  // The policy is worked out from the configuration's own policy and the finished page text, so a
  // change to the page belongs before this line. The script and the style are served without one.
  const auto policy = lib::page_csp(csp, page, {});
  return platform::ServedPage{std::string(path), "text/html", page, policy};
}

// The label matters beyond the window's name: the page reports under it, and the checks look
// reports up by it.
WindowSpec spec_of(const char* label, const char* url) {
  WindowSpec spec;
  spec.label = label;
  spec.title = std::string("Fixture ") + label;
  spec.url = url;
  spec.width = 640;
  spec.height = 360;
  return spec;
}

// The test advances by reports: the command hook hands each call to `take`, which stores a report
// and lets `advance` start the next stage, until `advance` ends the event loop. The checks read
// `reports` after the loop has returned.
class PageBridge : public ::testing::Test {
 public:
  // GTK is initialized once, before the first test of the suite creates its window host.
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  // The page calls, as the core receives them; on the UI thread.
  bool take(platform::CommandCall&& call) {
    if (call.name == "echo") {
      // The arguments go back unchanged, so the page must receive the same object it sent,
      // {"text": "hi"}.
      call.responder.send({platform::CommandAnswer::Kind::Json, call.arguments.dump()});
    } else if (call.name == "fail") {
      // The page's `catch` receives this as an object with `code`, `messageId` and `details`,
      // which the test compares field by field.
      call.responder.send(
          lib::failure_answer(lib::detailed_error(lib::ErrorKind::Validation, "error.internal", "Nope.")));
    } else if (call.name == "stream") {
      // The script passed {"__channel": id} under `events`, where the id names the callback it
      // registered; the channel opened here sends to that callback.
      auto channel = call.channels->open(call.arguments["events"]);
      if (!channel) return false;
      // These three messages and the text after them take the indexes 0 to 3. The page goes on
      // once it gets a message with `end` set, which the test expects as index 4.
      for (int i = 0; i < 3; ++i) (void)channel->send(nlohmann::ordered_json{{"n", i}});
      (void)channel->send(nlohmann::ordered_json{{"text", "caf\xe9"}});
      // The answer is JSON text, so the page's `streamed` is the number 3 and not a string.
      call.responder.send({platform::CommandAnswer::Kind::Json, "3"});
    } else if (call.name == "voice") {
      // The bytes 0 and 255 would not survive being handled as text, so getting them back in an
      // ArrayBuffer shows the result travelled as binary.
      call.responder.send(lib::binary_answer(platform::BinaryResult{{0, 1, 2, 255}}));
    } else if (call.name == "report") {
      // The key joins label and step, as in "overlay:echo", so the two windows never overwrite
      // each other's reports. A second report of the same step from one window replaces the first.
      reports[call.window.label + ":" + call.arguments["what"].get<std::string>()] =
          nlohmann::json::parse(call.arguments["value"].get<std::string>());
      // The page awaits this answer, so it is sent before `advance`, which may end the event loop.
      call.responder.send(lib::null_answer());
      advance(call.window.label, call.arguments["what"].get<std::string>());
    } else {
      // False tells the host that nobody took the call; the page then sees "command
      // no_such_command not found".
      return false;
    }
    return true;
  }

  // Both windows must be ready before the event goes out, since one that was not yet listening
  // would miss it. Whichever reports second sets it off, so their order does not matter.
  void advance(const std::string& label, const std::string& what) {
    // A file or device name as the system gave it need not be UTF-8.
    if (what == "ready" && reports.contains("overlay:ready") && reports.contains("practice:ready")) {
      (void)host->emit("odd-text", "r\xe9sum\xe9.pdf", std::nullopt);
    }
    // Again a meeting point for both windows. The write is then asked of the overlay alone,
    // because a browser gives the storage notice to the other documents of the origin and not to
    // the one that wrote.
    if (what == "odd text" && reports.contains("overlay:odd text") && reports.contains("practice:odd text")) {
      (void)host->emit("write-storage", "from the overlay", "overlay");
    }
    // The practice page reports "painted" two animation frames after the notice changed its text,
    // so the picture can show that text. It is taken before the exit, while the windows are still
    // up.
    if (label == "practice" && what == "painted") {
      std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
      screenshot_taken =
          test::run_program({"import", "-window", "root", std::string(PARLUNE_SCREENSHOT_DIR) + "/page_windows.png"});
      host->exit(0);
    }
    // The exit codes tell the endings apart: 0 after the last stage, 2 for an exception in the
    // page's script, 3 when the time limit ran out.
    if (what == "error") host->exit(2);
  }

  // Declared before `host`, so it is destroyed after it: the folder outlasts the window host that
  // was given its path.
  test::TempFolder storage;
  std::unique_ptr<GtkWindowHost> host;
  std::map<std::string, nlohmann::json> reports;
  bool screenshot_taken = false;
};

TEST_F(PageBridge, TwoWindowsReachTheCoreAndShareTheirStorage) {
  host = std::make_unique<GtkWindowHost>(storage.path());
  host->set_page_server(fixture_file);
  host->set_command_hook([this](platform::CommandCall&& call) { return take(std::move(call)); });
  // If an expected report never came, nothing else would end the event loop. GLib takes a plain
  // function here, so the lambda captures nothing and gets the fixture through its data pointer.
  g_timeout_add_seconds(
      30,
      [](gpointer self) -> gboolean {
        static_cast<PageBridge*>(self)->host->exit(3);
        return G_SOURCE_REMOVE;
      },
      this);
  // Both windows are created and shown from the start callback; the first error is returned from
  // it and leaves the later steps undone.
  auto code = host->run([&]() -> Result<void, std::string> {
    for (const auto& spec : {spec_of("overlay", "index.html"), spec_of("practice", "practice.html")}) {
      auto window = host->create_window(spec);
      if (!window) return unexpected(window.error());
      if (auto shown = (*window)->show(); !shown) return shown;
    }
    auto practice = host->window("practice");
    // The overlay moves itself to x 10 and is asked to be 640 wide, so it would end at 650; 700
    // keeps the practice window clear of it in the screenshot. This move comes from the core,
    // while the same operation from the practice page is refused.
    return practice->set_position(Point{700, 0});
  });
  ASSERT_TRUE(code);
  // Stops here on any other code, and prints the reports so that the last step each page reached
  // can be seen.
  ASSERT_EQ(*code, 0) << nlohmann::json(reports).dump();

  for (const char* label : {"overlay", "practice"}) {
    const std::string l = label;
    EXPECT_EQ(reports[l + ":echo"], (nlohmann::json{{"text", "hi"}})) << l;
    EXPECT_EQ(reports[l + ":planted setters"], "never called") << l;
    EXPECT_EQ(reports[l + ":failure"],
              (nlohmann::json{{"code", "Validation"}, {"messageId", "error.internal"}, {"details", "Nope."}}));
    EXPECT_EQ(reports[l + ":unknown"], "command no_such_command not found");
    EXPECT_EQ(reports[l + ":stream"]["streamed"], 3);
    // The byte E9 alone is not valid UTF-8, so the text arrives with U+FFFD in its place, and the
    // messages around it keep their order.
    EXPECT_EQ(reports[l + ":stream"]["received"],
              nlohmann::json::parse(R"([{"index":0,"message":{"n":0}},{"index":1,"message":{"n":1}},)"
                                    R"({"index":2,"message":{"n":2}},{"index":3,"message":{"text":"caf\ufffd"}},)"
                                    R"({"index":4,"end":true}])"));
    EXPECT_EQ(reports[l + ":odd text"], "r\ufffdsum\ufffd.pdf") << l;
    EXPECT_EQ(reports[l + ":binary"], nlohmann::json::parse(R"(["[object ArrayBuffer]",[0,1,2,255]])"));
    // The script posts twelve malformed messages. The count is asserted first, since the loop
    // below would pass on an empty list.
    ASSERT_EQ(reports[l + ":malformed"].size(), 12u) << l;
    for (const auto& refusal : reports[l + ":malformed"]) {
      // The handler's refusal is itself JSON text, so it is parsed a second time, after the report
      // that carried it.
      EXPECT_EQ(nlohmann::json::parse(refusal.get<std::string>()),
                (nlohmann::json{{"rejection", "calls are taken only from the program's own pages"}}))
          << l;
    }
  }
  EXPECT_EQ(reports["overlay:move"], "allowed");
  // The script is the same in both windows, so the differing result for one call shows that the
  // permission depends on the window.
  EXPECT_EQ(reports["practice:move"], "Command plugin:window|set_position not allowed by ACL");
  EXPECT_EQ(reports["practice:storage"], (nlohmann::json{{"key", "shared"}, {"value", "from the overlay"}}));
  EXPECT_FALSE(reports.contains("overlay:storage"));
  EXPECT_TRUE(screenshot_taken);
}

// The page asks the real dispatcher to quit: the shutdown destroys the windows
// and ends the event loop with code 0.
TEST(PageExit, AppExitFromAPageShutsTheProgramDown) {
  // This test does not use the fixture above, so it initializes GTK itself and also holds when run
  // alone.
  gtk_init(nullptr, nullptr);
  test::TempFolder storage;
  GtkWindowHost windows(storage.path());
  memory::MemoryDesktop others;
  // Only the windows are real here; the other services are the in-memory ones. The initializers
  // are positional, so their order must follow the members of `Desktop`.
  Desktop desktop{windows,         others.shortcuts,       others.dialogs,    others.notifications,
                  others.tray,     others.single_instance, others.os_version, others.credentials,
                  others.launcher, others.prompt,          others.audio,      others.update_installer,
                  others.screen,   others.stop_requests};
  auto app = std::make_shared<lifecycle::DesktopApp>(desktop);
  // The states and the commands are registered before the event loop starts, so they are in place
  // when the page's script calls `app_exit` on loading.
  app->states().add(std::make_shared<lifecycle::CloseGuard>());
  app->states().add(std::make_shared<app_session::AppSessionState>(app));
  auto commands = std::make_shared<lib::CommandRegistry>();
  lifecycle::register_application_commands(*commands);
  lifecycle::connect_desktop(app, commands);
  windows.set_page_server([](std::string_view path) -> Result<platform::ServedPage, std::string> {
    if (path == "/exit.js") {
      return platform::ServedPage{"/exit.js", "text/javascript", R"(window.__PARLUNE_BRIDGE__.invoke("app_exit", {});)",
                                  std::nullopt};
    }
    std::string page =
        R"(<!doctype html><html><head><script type="module" src="/exit.js"></script></head><body></body></html>)";
    const auto policy = lib::page_csp(lib::parse_app_config(lib::application_configuration_document())->csp, page, {});
    return platform::ServedPage{std::string(path), "text/html", page, policy};
  });
  // Ends the loop with 3 if the page's request never leads to a shutdown, so that the check for 0
  // fails instead of the test hanging.
  g_timeout_add_seconds(
      30,
      [](gpointer host) -> gboolean {
        static_cast<GtkWindowHost*>(host)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &windows);
  auto code = windows.run([&]() -> Result<void, std::string> {
    auto window = windows.create_window(spec_of("settings", "settings.html"));
    if (!window) return unexpected(window.error());
    return (*window)->show();
  });
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  // Code 0 alone would not show how the loop ended; the empty window list and the flag below show
  // that the shutdown itself ran.
  EXPECT_TRUE(windows.windows().empty());
  EXPECT_TRUE(app->states().find<app_session::AppSessionState>()->shutting_down.load());
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
