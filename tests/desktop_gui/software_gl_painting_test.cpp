// On software GL a composited page paints its tiles on the CPU: GPU painting
// there runs on the CPU anyway and keeps its textures and shader programs
// while the page is hidden. Read from the page process's own environment.
#include <gtk/gtk.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lib/app_config.h"
#include "lib/command_registry.h"
#include "lib/page_serving.h"
#include "platform/linux/gtk_window_host.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr const char* kPage = R"html(<!doctype html><html><head>
<script type="module" src="/painted.js"></script></head><body><p>overlay</p></body></html>)html";
// The command serves only as a signal. It is sent from the second of two nested frames, so the
// page has been through a frame by the time the test inspects its process.
constexpr const char* kPaintedScript =
    R"js(requestAnimationFrame(() => requestAnimationFrame(() => window.__PARLUNE_BRIDGE__.invoke("painted", {})));)js";

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of zero. A process that has already ended gives an empty string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environments of the page processes below this one (a sandbox may stand
// between), NUL-separated entries.
std::vector<std::string> page_process_environments() {
  // All parents are gathered before any chain is followed, since a child may be listed before its
  // parent.
  std::map<pid_t, pid_t> parent_of;
  std::vector<pid_t> pages;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    // The process name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one marks its end. None at all means that the process ended before its file was
    // read.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    // In "412 (name) S 398" the parenthesis, space, state letter and space take four characters,
    // so the number read is 398.
    parent_of[pid] = std::atoi(stat.c_str() + close + 4);  // ") S PPID"
    // Linux keeps 15 characters of a process name, so the last letter of WebKitWebProcess is cut
    // off.
    if (stat.find("(WebKitWebProces") != std::string::npos) pages.push_back(pid);
  }
  std::vector<std::string> found;
  for (const pid_t page : pages) {
    // Climbs from the page towards the root and keeps it only if this process is among its
    // ancestors, which leaves out other programs' pages. A parent that was not listed reads as 0
    // from the map and ends the climb.
    for (pid_t above = parent_of[page]; above > 1; above = parent_of[above]) {
      if (above != getpid()) continue;
      found.push_back(read_text("/proc/" + std::to_string(page) + "/environ"));
      break;
    }
  }
  return found;
}

TEST(SoftwareGlPainting, ATranslucentPagesProcessPaintsItsTilesOnTheCpu) {
  // Child processes inherit the environment, so a value set from outside would be found in the
  // page process whatever the host decided. It is cleared before GTK and the host start.
  unsetenv(kCpuPaintingVariable);
  gtk_init(nullptr, nullptr);
  test::TempFolder storage;
  GtkWindowHost host(storage.path());
  host.set_page_server([](std::string_view path) -> Result<platform::ServedPage, std::string> {
    if (path == "/painted.js")
      return platform::ServedPage{"/painted.js", "text/javascript", kPaintedScript, std::nullopt};
    std::string page = kPage;
    const auto policy = lib::page_csp(lib::parse_app_config(lib::application_configuration_document())->csp, page, {});
    return platform::ServedPage{std::string(path), "text/html", page, policy};
  });
  std::vector<std::string> environments;
  // The environment is read while the page still waits for its answer, so its process is alive.
  // Only then is the command answered and the loop ended with 0.
  host.set_command_hook([&](platform::CommandCall&& call) {
    if (call.name != "painted") return false;
    environments = page_process_environments();
    call.responder.send(lib::null_answer());
    host.exit(0);
    return true;
  });
  // A page that never reports would leave the loop running for good. After 30 seconds it ends with
  // 3, which the check for 0 below turns into a failure. GLib takes a plain function here, so the
  // host travels as its data pointer.
  g_timeout_add_seconds(
      30,
      [](gpointer windows) -> gboolean {
        static_cast<GtkWindowHost*>(windows)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &host);
  auto code = host.run([&]() -> Result<void, std::string> {
    WindowSpec spec;
    spec.label = "overlay";
    spec.url = "index.html";
    spec.width = 400;
    spec.height = 300;
    spec.decorations = false;
    spec.transparent = true;
    auto window = host.create_window(spec);
    if (!window) return unexpected(window.error());
    return (*window)->show();
  });
  ASSERT_TRUE(code);
  ASSERT_EQ(*code, 0);
  // One window should give one page process. The check also guards the access to the first element
  // below.
  ASSERT_EQ(environments.size(), 1u);
  const std::string nul(1, '\0');
  // The NULs on both sides make this match a whole entry, so a longer name or a value such as 10
  // does not count. The first entry has no NUL before it, so one is added to the text searched.
  const std::string entry = nul + kCpuPaintingVariable + "=1" + nul;
  const bool painted_on_cpu = (nul + environments[0]).find(entry) != std::string::npos;
  // The expected value comes from the host, so the test holds on either kind of machine: the
  // variable must be there without GPU compositing and must be absent with it.
  EXPECT_EQ(painted_on_cpu, !host.gpu_compositing());
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
