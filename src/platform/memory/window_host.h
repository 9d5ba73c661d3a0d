// The window framework in memory: windows keep their state and a log of every
// operation, failures can be scripted per operation, and close requests, file
// drops and page calls can be raised as a user or a page would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace parlune::platform::memory {

struct WindowState {
  WindowSpec spec;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool skip_taskbar = false;
  bool ignore_cursor_events = false;
  bool no_activate = false;
  bool capture_excluded = false;
  bool has_icon = false;
  bool destroyed = false;
  Point position;
  Size size;
  SizeLimits limits;
  double scale_factor = 1.0;
  std::optional<Monitor> monitor;
};

class MemoryWindow final : public Window {
 public:
  // Without `capture_exclusion` the window plays a desktop that cannot keep it out of capture.
  MemoryWindow(WindowSpec spec, std::optional<Monitor> monitor, bool capture_exclusion = true);

  std::string label() const override;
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

  // Every later call of the operation (its name as in the log) fails with text.
  void fail(const std::string& operation, std::string text);
  void clear_failures();
  // Makes a capture-exclusion request succeed without the read-back confirming it.
  void ignore_capture_requests(bool ignore);
  void set_monitor(std::optional<Monitor> monitor);

  WindowState state() const;
  // Operation names in call order, e.g. "show_without_activation", "set_capture_excluded(true)".
  std::vector<std::string> operations() const;
  void clear_operations();

 private:
  Status record(std::string operation);

  mutable std::mutex mutex_;
  WindowState state_;
  std::vector<std::string> operations_;
  std::map<std::string, std::string> failures_;
  bool ignore_capture_requests_ = false;
  bool capture_exclusion_ = true;
};

class MemoryWindowHost final : public WindowHost {
 public:
  struct Emitted {
    std::string event;
    nlohmann::ordered_json payload;
    std::optional<std::string> target;
  };

  MemoryWindowHost();
  ~MemoryWindowHost() override;

  Result<std::shared_ptr<Window>, std::string> create_window(const WindowSpec& spec) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  Result<std::optional<Monitor>, std::string> primary_monitor() override;
  Status emit(std::string_view event, const nlohmann::ordered_json& payload,
              std::optional<std::string_view> target) override;
  bool can_exclude_from_capture() const override;
  rt::UiDispatch& ui() override;
  Result<int, std::string> run(std::function<Result<void, std::string>()> setup) override;
  void exit(int code) override;
  void set_page_server(PageServer server) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  void set_command_hook(CommandHook hook) override;

  // Plays a desktop with or without capture protection (with, at first) for the
  // windows created afterwards.
  void set_capture_exclusion(bool possible);
  // The memory window of a label, or null.
  std::shared_ptr<MemoryWindow> memory_window(std::string_view label);
  void set_primary_monitor(std::optional<Monitor> monitor);
  void fail_window_creation(std::optional<std::string> text);
  void fail_emit(std::optional<std::string> text);
  // After that many more posts the UI thread refuses one, as a stopping program would.
  void refuse_ui_post_after(std::size_t accepted);
  // How much work was posted to the UI thread so far.
  std::size_t ui_posts() const;

  // As the user would: the close button; the window goes unless the handler prevents it.
  CloseDecision request_close(std::string_view label);
  void drop_files(std::string_view label, std::vector<std::filesystem::path> paths);
  // As a page would: false when the hook did not take the call.
  bool invoke(platform::CommandCall&& call);

  std::vector<Emitted> emitted() const;
  std::vector<Emitted> emitted(std::string_view event) const;
  std::optional<int> exit_code() const;
  // Waits until exit() was called; the code, or none at the deadline.
  std::optional<int> wait_for_exit(std::chrono::steady_clock::duration timeout);

 private:
  CloseDecision raise(MemoryWindow& window, const WindowEvent& event);

  mutable std::mutex mutex_;
  std::condition_variable exited_;
  std::vector<std::shared_ptr<MemoryWindow>> windows_;
  std::optional<Monitor> primary_monitor_;
  std::optional<std::string> creation_failure_;
  std::optional<std::string> emit_failure_;
  bool capture_exclusion_ = true;
  std::vector<Emitted> emitted_;
  std::optional<int> exit_code_;
  WindowEventHandler event_handler_;
  CommandHook command_hook_;
  class RefusableUi;
  std::unique_ptr<RefusableUi> ui_;
};

// A 1920 x 1040 work area on a 1920 x 1080 monitor at scale 1.
Monitor default_monitor();

}  // namespace parlune::platform::memory
