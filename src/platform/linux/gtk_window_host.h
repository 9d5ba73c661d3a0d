// The window framework on GTK 3 and WebKitGTK: one shared web context with
// persistent storage, the program's own URI scheme serving the page files, and
// a page window per label whose bridge is its own script message handler.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/glib_ui_dispatch.h"
#include "platform/window_host.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace parlune::platform::linux_desktop {

inline constexpr const char* kPageScheme = "parlune";
inline constexpr const char* kPageOrigin = "parlune://localhost";
// The page processes' switch to paint their tiles on the CPU, set on software GL.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// True for an address of one of the program's own pages.
inline bool at_own_origin(std::string_view uri) {
  return uri.starts_with(kPageOrigin) && uri.substr(std::string_view(kPageOrigin).size()).starts_with('/');
}

class GtkPageWindow;

class GtkWindowHost final : public WindowHost {
 public:
  // `storage_folder` keeps the pages' local storage between runs.
  explicit GtkWindowHost(const std::filesystem::path& storage_folder);
  ~GtkWindowHost() override;

  Result<std::shared_ptr<Window>, std::string> create_window(const WindowSpec& spec) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  Result<std::optional<Monitor>, std::string> primary_monitor() override;
  Status emit(std::string_view event, const nlohmann::ordered_json& payload,
              std::optional<std::string_view> target) override;
  // X11 has no display affinity: every capture sees every window.
  bool can_exclude_from_capture() const override { return false; }
  rt::UiDispatch& ui() override { return ui_; }
  Result<int, std::string> run(std::function<Result<void, std::string>()> setup) override;
  void exit(int code) override;
  void set_page_server(PageServer server) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  void set_command_hook(CommandHook hook) override;

  // For the page windows, on the UI thread.
  CloseDecision raise(Window& window, const WindowEvent& event);
  bool take_call(platform::CommandCall&& call);
  Result<platform::ServedPage, std::string> serve(std::string_view path);
  void forget(GtkPageWindow* window);
  // Whether the pages composite on the GPU: found once, when the host is made.
  bool gpu_compositing() const { return gpu_compositing_; }

 private:
  GlibUiDispatch ui_;
  WebKitWebContext* context_ = nullptr;
  std::mutex mutex_;
  std::vector<std::shared_ptr<GtkPageWindow>> windows_;
  WindowEventHandler event_handler_;
  CommandHook command_hook_;
  PageServer page_server_;
  bool gpu_compositing_ = false;
  int exit_code_ = 0;
  bool running_ = false;
};

}  // namespace parlune::platform::linux_desktop
