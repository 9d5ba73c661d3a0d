// The window framework the shell runs on: web-page windows built from
// configuration entries, their operations, window events, events to the pages
// and the page command hook. The Linux layer is GTK + WebKitGTK; the memory
// layer records every operation for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "platform/geometry.h"
#include "platform/icon.h"
#include "platform/page_call.h"
#include "rt/ui_dispatch.h"

namespace parlune::platform {

using Status = Result<void, std::string>;

// One window entry of the configuration (sizes in logical pixels).
struct WindowSpec {
  std::string label;
  std::string title;
  std::string url;  // relative address of the page at the program's own origin
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool resizable = true;
  bool focus = true;
  bool visible = true;
  bool content_protected = false;
  bool maximized = false;
  bool camera = false;  // the page may show the camera (video only); no other window gets media streams
  // "#rrggbb" painted from the window's first frame until the page paints
  // (no white flash); empty: the toolkit's own. A transparent window has none.
  std::string background_color;
};

enum class ResizeDirection { North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

// Every operation may be called from any thread; the implementation runs it on
// the UI thread and waits for it. Failures carry the window system's text.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;

  virtual Status show() = 0;                     // plain show; the window may take the focus
  virtual Status show_without_activation() = 0;  // shown without taking the focus
  virtual Status hide() = 0;
  virtual Status maximize() = 0;
  virtual Status focus() = 0;
  virtual Status set_skip_taskbar(bool skip) = 0;
  virtual Status set_ignore_cursor_events(bool ignore) = 0;  // mouse input passes through
  virtual Status set_no_activate(bool no_activate) = 0;      // clicks never take the focus
  virtual Status set_icon(const Icon& icon) = 0;
  virtual Status destroy() = 0;  // raises no close request
  virtual Result<bool, std::string> is_visible() = 0;

  // Exclusion from screen capture (the display affinity).
  virtual Result<bool, std::string> capture_excluded() = 0;
  virtual Status set_capture_excluded(bool excluded) = 0;

  virtual Result<Point, std::string> outer_position() = 0;
  virtual Result<Size, std::string> inner_size() = 0;
  virtual Result<double, std::string> scale_factor() = 0;
  virtual Result<std::optional<Monitor>, std::string> current_monitor() = 0;
  virtual Status set_size_limits(const SizeLimits& limits) = 0;
  virtual Status set_position(Point position) = 0;  // outer position, physical
  virtual Status set_size(Size size) = 0;           // inner size, physical
  virtual Status set_logical_size(double width, double height) = 0;
  virtual Status start_dragging() = 0;
  virtual Status start_resize_dragging(ResizeDirection direction) = 0;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, FileDrop, Moved, Resized };
  Kind kind = Kind::CloseRequested;
  std::vector<std::filesystem::path> paths;  // FileDrop: the dropped files
};

enum class CloseDecision { Allow, Prevent };

// Called on the UI thread; the decision matters only for a close request.
using WindowEventHandler = std::function<CloseDecision(Window&, const WindowEvent&)>;
// Takes a page's command call; false leaves it to the framework to refuse.
using CommandHook = std::function<bool(CommandCall&&)>;
// The page file of a request path at the program's origin.
using PageServer = std::function<Result<ServedPage, std::string>(std::string_view path)>;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  virtual Result<std::shared_ptr<Window>, std::string> create_window(const WindowSpec& spec) = 0;
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  virtual Result<std::optional<Monitor>, std::string> primary_monitor() = 0;

  // An event to the pages of every window; with a target, marked as addressed to it.
  virtual Status emit(std::string_view event, const nlohmann::ordered_json& payload,
                      std::optional<std::string_view> target = std::nullopt) = 0;

  // Whether this window system can keep a window out of screen capture at all;
  // where it cannot, every request to exclude one fails.
  virtual bool can_exclude_from_capture() const = 0;

  virtual rt::UiDispatch& ui() = 0;
  // Runs the set-up on the UI thread, then the event loop until exit(); the
  // exit code, or the set-up's failure (the loop then never runs).
  virtual Result<int, std::string> run(std::function<Result<void, std::string>()> setup) = 0;
  // Ends the event loop with the code.
  virtual void exit(int code) = 0;

  // Answers the requests of the pages at the program's own origin.
  virtual void set_page_server(PageServer server) = 0;

  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  virtual void set_command_hook(CommandHook hook) = 0;
};

}  // namespace parlune::platform
