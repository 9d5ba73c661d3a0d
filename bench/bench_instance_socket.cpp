// A D-Bus call answered on the UI thread, as the tray menu's calls are, right
// after peers connected to the instance socket and said nothing. The baseline
// is the same call with no peers; the goal is no difference (each silent peer
// once held the UI thread for up to 2 s). Wall time per call.
#include <gio/gio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/linux/unix_single_instance.h"
#include "support/temp_dir.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr const char* kInterface =
    R"(<node><interface name="app.parlune.Bench"><method name="Ping"/></interface></node>)";
constexpr const char* kPath = "/app/parlune/Bench";

void answer_ping(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                 GDBusMethodInvocation* invocation, gpointer) {
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

int connect_silent_peer(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("no instance socket");
  }
  return fd;
}

void BM_UiThreadDbusCall(benchmark::State& state) {
  test::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  UnixSingleInstance first("parlune-bench");
  if (!first.claim([](SecondLaunch) {})) return state.SkipWithError("the instance socket could not be claimed");
  std::filesystem::path socket;
  for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) socket = entry.path() / "instance.sock";

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return state.SkipWithError("no session bus: run inside tests/headless-env");
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable{answer_ping, nullptr, nullptr, {}};
  // Registered from here, answered by the default context's loop: the UI thread.
  const guint object =
      g_dbus_connection_register_object(bus, kPath, node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::thread ui([loop] { g_main_loop_run(loop); });

  std::vector<int> peers;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto fd : peers) ::close(fd);
    peers.clear();
    for (int i = 0; i < state.range(0); ++i) peers.push_back(connect_silent_peer(socket));
    state.ResumeTiming();
    GVariant* reply =
        g_dbus_connection_call_sync(bus, g_dbus_connection_get_unique_name(bus), kPath, "app.parlune.Bench", "Ping",
                                    nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply == nullptr) {
      state.SkipWithError(error->message);
      g_clear_error(&error);
      break;
    }
    g_variant_unref(reply);
  }
  for (auto fd : peers) ::close(fd);

  g_main_loop_quit(loop);
  ui.join();
  g_main_loop_unref(loop);
  g_dbus_connection_unregister_object(bus, object);
  g_dbus_node_info_unref(node);
  g_object_unref(bus);
}
BENCHMARK(BM_UiThreadDbusCall)->ArgName("silent_peers")->Arg(0)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parlune::platform::linux_desktop

BENCHMARK_MAIN();
