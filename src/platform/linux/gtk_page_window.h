// One web-page window: a GTK window holding a WebKit view of one page of the
// program's origin (its bridge to the core is page_bridge), and the window operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/linux/page_bridge.h"
#include "platform/window_host.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace parlune::platform::linux_desktop {

class GtkWindowHost;

class GtkPageWindow final : public Window, public std::enable_shared_from_this<GtkPageWindow> {
 public:
  // On the UI thread; call open() once the shared pointer exists.
  GtkPageWindow(GtkWindowHost& host, WebKitWebContext* context, WindowSpec spec);
  ~GtkPageWindow() override;
  void open();

  std::string label() const override { return spec_.label; }
  Status show() override;
  Status show_without_activation() override;
  Status hide() override;
  Status maximize() override;
  Status focus() override;
  Status set_skip_taskbar(bool skip) override;
  Status set_ignore_cursor_events(bool ignore) override;
  Status set_no_activate(bool no_activate) override;
  Status set_icon(const Icon& icon) override;
  Status destroy() override;
  Result<bool, std::string> is_visible() override;
  Result<bool, std::string> capture_excluded() override;
  Status set_capture_excluded(bool excluded) override;
  Result<Point, std::string> outer_position() override;
  Result<Size, std::string> inner_size() override;
  Result<double, std::string> scale_factor() override;
  Result<std::optional<Monitor>, std::string> current_monitor() override;
  Status set_size_limits(const SizeLimits& limits) override;
  Status set_position(Point position) override;
  Status set_size(Size size) override;
  Status set_logical_size(double width, double height) override;
  Status start_dragging() override;
  Status start_resize_dragging(ResizeDirection direction) override;

  // To this window's page, on the UI thread; false once the page is gone.
  bool deliver(const std::string& message, std::uint64_t page);
  std::uint64_t page_generation() const { return page_generation_.load(); }
#ifdef PARLUNE_TESTING
  // On the UI thread: runs the body of an async function in the page; done gets
  // its awaited result as JSON text, or the page's error.
  void evaluate_for_test(const std::string& body, std::function<void(Result<std::string, std::string>)> done);
#endif
  bool alive() const { return window_ != nullptr; }
  // The toplevel, for dialogs that belong to this window; on the UI thread.
  GtkWindow* gtk_window() const;
  // The address the view shows now; empty before the first load.
  std::string page_uri() const;

  // Signal handlers, on the UI thread.
  bool on_delete();
  void on_destroyed();
  void on_configure();
  void on_realize();
  void on_page_committed();
  void on_page_loaded();
  void on_files_dropped(std::vector<std::filesystem::path> paths, int x, int y);
  void on_drag_over(int x, int y);
  void on_drag_leave();

 private:
  template <class F>
  auto on_ui(F&& job);
  void emit_window_event(const char* name, nlohmann::json payload);
  void apply_input_shape();
  void start_warm_up();
  void end_warm_up();
  void apply_size_limits();
  double scale() const;

  GtkWindowHost& host_;
  WindowSpec spec_;
  PageBridge bridge_;
  SizeLimits limits_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool ignore_cursor_events_ = false;
  // A translucent page on software GL paints once, unseen, before its first
  // show, so that show does not wait for the compositor's shaders.
  bool warmed_ = false;
  bool warming_ = false;
  bool warm_accept_focus_ = true;
  bool warm_focus_on_map_ = true;
  std::atomic<std::uint64_t> page_generation_{0};
  std::optional<Point> last_position_;
  std::optional<Size> last_size_;
};

}  // namespace parlune::platform::linux_desktop
