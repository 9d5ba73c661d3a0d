/*
 * Plays a desktop in memory: the host keeps the windows, and a window's operations pass through
 * record(), which logs the call and decides whether it fails before any state changes. Raised
 * events run the installed handler on the UI thread while the raising thread waits for its
 * decision. The host and each window have a mutex of their own; the host locks windows while
 * holding its own, so a window must not call the host under its lock. Handlers and hooks are
 * copied out and called without the host's lock, which lets them use the host.
 */
#include "platform/memory/window_host.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace parlune::platform::memory {
namespace {

std::string flag(bool value) { return value ? "true" : "false"; }

const char* direction_name(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::North: return "North";
    case ResizeDirection::NorthEast: return "NorthEast";
    case ResizeDirection::East: return "East";
    case ResizeDirection::SouthEast: return "SouthEast";
    case ResizeDirection::South: return "South";
    case ResizeDirection::SouthWest: return "SouthWest";
    case ResizeDirection::West: return "West";
    case ResizeDirection::NorthWest: return "NorthWest";
  }
  // Reached only by a value that no case lists.
  return "?";
}

}  // namespace

Monitor default_monitor() { return Monitor{"Memory-1", Rect{{0, 0}, {1920, 1080}}, Rect{{0, 0}, {1920, 1040}}, 1.0}; }

// Fills the starting state from the spec without logging an operation. The spec's size is logical
// and the stored one physical: a width of 400 on a monitor at scale 1.5 is kept as 600, and 333 as
// 500, because lround takes 499.5 away from zero.
MemoryWindow::MemoryWindow(WindowSpec spec, std::optional<Monitor> monitor, bool capture_exclusion)
    : capture_exclusion_(capture_exclusion) {
  state_.spec = std::move(spec);
  state_.visible = state_.spec.visible;
  state_.maximized = state_.spec.maximized;
  state_.skip_taskbar = state_.spec.skip_taskbar;
  // A spec that asks for protection is not refused on a desktop without it; the window just starts
  // unprotected.
  state_.capture_excluded = capture_exclusion && state_.spec.content_protected;
  state_.monitor = std::move(monitor);
  state_.scale_factor = state_.monitor ? state_.monitor->scale_factor : 1.0;
  state_.size = Size{static_cast<std::uint32_t>(std::lround(state_.spec.width * state_.scale_factor)),
                     static_cast<std::uint32_t>(std::lround(state_.spec.height * state_.scale_factor))};
  // A bound the spec leaves out is stored as 0.
  state_.limits = SizeLimits{state_.spec.min_width.value_or(0), state_.spec.min_height.value_or(0),
                             state_.spec.max_width.value_or(0), state_.spec.max_height.value_or(0)};
}

// The gate for the operations: callers change state only when it returns success. A failing call
// is logged as well, and a scripted failure wins over the "window destroyed" error.
Status MemoryWindow::record(std::string operation) {
  // Called with the lock held.
  operations_.push_back(operation);
  // Cuts off the arguments, so "set_position(10,20)" is looked up as "set_position". Without a
  // bracket find() gives npos and the whole text is the name.
  const auto name = operation.substr(0, operation.find('('));
  if (auto it = failures_.find(name); it != failures_.end()) return unexpected(it->second);
  if (state_.destroyed) return unexpected(std::string("window destroyed"));
  return {};
}

// Bypasses record(), so the host can compare labels without adding to the log or meeting a
// scripted failure.
std::string MemoryWindow::label() const {
  std::lock_guard lock(mutex_);
  return state_.spec.label;
}

Status MemoryWindow::show() {
  std::lock_guard lock(mutex_);
  auto status = record("show");
  if (status) state_.visible = true;
  return status;
}

// Changes the same state as show(); neither touches focused, so only the log tells the two apart.
Status MemoryWindow::show_without_activation() {
  std::lock_guard lock(mutex_);
  auto status = record("show_without_activation");
  if (status) state_.visible = true;
  return status;
}

Status MemoryWindow::hide() {
  std::lock_guard lock(mutex_);
  auto status = record("hide");
  if (status) {
    // A hidden window cannot keep the focus; showing it again does not bring the focus back.
    state_.visible = false;
    state_.focused = false;
  }
  return status;
}

Status MemoryWindow::maximize() {
  std::lock_guard lock(mutex_);
  auto status = record("maximize");
  if (status) state_.maximized = true;
  return status;
}

Status MemoryWindow::focus() {
  std::lock_guard lock(mutex_);
  auto status = record("focus");
  if (status) state_.focused = true;
  return status;
}

Status MemoryWindow::set_skip_taskbar(bool skip) {
  std::lock_guard lock(mutex_);
  auto status = record("set_skip_taskbar(" + flag(skip) + ")");
  if (status) state_.skip_taskbar = skip;
  return status;
}

Status MemoryWindow::set_ignore_cursor_events(bool ignore) {
  std::lock_guard lock(mutex_);
  auto status = record("set_ignore_cursor_events(" + flag(ignore) + ")");
  if (status) state_.ignore_cursor_events = ignore;
  return status;
}

Status MemoryWindow::set_no_activate(bool no_activate) {
  std::lock_guard lock(mutex_);
  auto status = record("set_no_activate(" + flag(no_activate) + ")");
  if (status) state_.no_activate = no_activate;
  return status;
}

Status MemoryWindow::set_icon(const Icon&) {
  std::lock_guard lock(mutex_);
  auto status = record("set_icon");
  if (status) state_.has_icon = true;
  return status;
}

// The object and its log outlive this, and state() still works, but later operations fail in
// record(), a second destroy() included.
Status MemoryWindow::destroy() {
  std::lock_guard lock(mutex_);
  auto status = record("destroy");
  if (status) {
    state_.destroyed = true;
    state_.visible = false;
  }
  return status;
}

// Queries are logged and can be made to fail like commands; the error is wrapped anew because the
// result type differs from Status.
Result<bool, std::string> MemoryWindow::is_visible() {
  std::lock_guard lock(mutex_);
  if (auto status = record("is_visible"); !status) return unexpected(status.error());
  return state_.visible;
}

Result<bool, std::string> MemoryWindow::capture_excluded() {
  std::lock_guard lock(mutex_);
  if (auto status = record("capture_excluded"); !status) return unexpected(status.error());
  return state_.capture_excluded;
}

Status MemoryWindow::set_capture_excluded(bool excluded) {
  std::lock_guard lock(mutex_);
  auto status = record("set_capture_excluded(" + flag(excluded) + ")");
  // Only switching protection on is refused; switching it off succeeds on such a desktop. The
  // refused call is already in the log.
  if (status && excluded && !capture_exclusion_) {
    return unexpected(std::string("this desktop cannot keep a window out of screen capture"));
  }
  // With requests ignored the call still reports success but the flag keeps its old value, which
  // capture_excluded() then shows.
  if (status && !ignore_capture_requests_) state_.capture_excluded = excluded;
  return status;
}

Result<Point, std::string> MemoryWindow::outer_position() {
  std::lock_guard lock(mutex_);
  if (auto status = record("outer_position"); !status) return unexpected(status.error());
  return state_.position;
}

Result<Size, std::string> MemoryWindow::inner_size() {
  std::lock_guard lock(mutex_);
  if (auto status = record("inner_size"); !status) return unexpected(status.error());
  return state_.size;
}

Result<double, std::string> MemoryWindow::scale_factor() {
  std::lock_guard lock(mutex_);
  if (auto status = record("scale_factor"); !status) return unexpected(status.error());
  return state_.scale_factor;
}

Result<std::optional<Monitor>, std::string> MemoryWindow::current_monitor() {
  std::lock_guard lock(mutex_);
  if (auto status = record("current_monitor"); !status) return unexpected(status.error());
  return state_.monitor;
}

Status MemoryWindow::set_size_limits(const SizeLimits& limits) {
  std::lock_guard lock(mutex_);
  auto status = record("set_size_limits");
  if (status) state_.limits = limits;
  return status;
}

Status MemoryWindow::set_position(Point position) {
  std::lock_guard lock(mutex_);
  auto status = record("set_position(" + std::to_string(position.x) + "," + std::to_string(position.y) + ")");
  if (status) state_.position = position;
  return status;
}

Status MemoryWindow::set_size(Size size) {
  std::lock_guard lock(mutex_);
  auto status = record("set_size(" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")");
  if (status) state_.size = size;
  return status;
}

// Converts with the window's current scale: 300 x 200 at 1.25 becomes 375 x 250. The log entry
// carries no numbers, so check the result through state().
Status MemoryWindow::set_logical_size(double width, double height) {
  std::lock_guard lock(mutex_);
  auto status = record("set_logical_size");
  if (status) {
    state_.size = Size{static_cast<std::uint32_t>(std::lround(width * state_.scale_factor)),
                       static_cast<std::uint32_t>(std::lround(height * state_.scale_factor))};
  }
  return status;
}

Status MemoryWindow::start_dragging() {
  std::lock_guard lock(mutex_);
  return record("start_dragging");
}

Status MemoryWindow::start_resize_dragging(ResizeDirection direction) {
  std::lock_guard lock(mutex_);
  // The direction is part of the log entry only; a failure set for "start_resize_dragging" hits
  // every direction.
  return record(std::string("start_resize_dragging(") + direction_name(direction) + ")");
}

// The key must be the bare name, "set_size" and not "set_size(800x600)", or record() never finds
// it. A second text for the same name replaces the first.
void MemoryWindow::fail(const std::string& operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(text);
}

void MemoryWindow::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

void MemoryWindow::ignore_capture_requests(bool ignore) {
  std::lock_guard lock(mutex_);
  ignore_capture_requests_ = ignore;
}

void MemoryWindow::set_monitor(std::optional<Monitor> monitor) {
  std::lock_guard lock(mutex_);
  state_.monitor = std::move(monitor);
  // Without a monitor the last scale stays. The physical size is not recomputed in either case, so
  // moving from scale 1 to 2 leaves an 800 pixel width at 800.
  if (state_.monitor) state_.scale_factor = state_.monitor->scale_factor;
}

WindowState MemoryWindow::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::vector<std::string> MemoryWindow::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

void MemoryWindow::clear_operations() {
  std::lock_guard lock(mutex_);
  operations_.clear();
}

// The UI thread of its own, which a test can make refuse work.
class MemoryWindowHost::RefusableUi final : public rt::UiDispatch {
 public:
  // Counts the post, then refuses it or forwards it to the real thread.
  bool post(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex);
      ++posts;
      // Compares before lowering. With accepted at 2, two posts pass and leave 0; the third is
      // refused and clears the counter, so the fourth passes again.
      if (accepted && (*accepted)-- == 0) {
        accepted.reset();
        return false;
      }
    }
    return thread.post(std::move(fn));
  }
  bool is_ui_thread() const override { return thread.is_ui_thread(); }

  mutable std::mutex mutex;
  // Empty means that no refusal is planned.
  std::optional<std::size_t> accepted;
  std::size_t posts = 0;
  // Declared last, so it is destroyed first, while the mutex and counters still exist.
  rt::ThreadUiDispatch thread;
};

MemoryWindowHost::MemoryWindowHost() : primary_monitor_(default_monitor()), ui_(std::make_unique<RefusableUi>()) {}

rt::UiDispatch& MemoryWindowHost::ui() { return *ui_; }

bool MemoryWindowHost::can_exclude_from_capture() const {
  std::lock_guard lock(mutex_);
  return capture_exclusion_;
}

void MemoryWindowHost::set_capture_exclusion(bool possible) {
  std::lock_guard lock(mutex_);
  capture_exclusion_ = possible;
}

// Uses the UI object's mutex, not the host's, because post() reads the counter under that one. 0
// refuses the very next post.
void MemoryWindowHost::refuse_ui_post_after(std::size_t accepted) {
  std::lock_guard lock(ui_->mutex);
  ui_->accepted = accepted;
}

std::size_t MemoryWindowHost::ui_posts() const {
  std::lock_guard lock(ui_->mutex);
  return ui_->posts;
}

// Defined here because unique_ptr needs the complete RefusableUi to delete it. ui_ is the host's
// last member and so goes first, before the handlers and windows.
MemoryWindowHost::~MemoryWindowHost() = default;

Result<std::shared_ptr<Window>, std::string> MemoryWindowHost::create_window(const WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  if (creation_failure_) return unexpected(*creation_failure_);
  for (const auto& existing : windows_) {
    if (existing->label() == spec.label) return unexpected("a window labelled `" + spec.label + "` already exists");
  }
  // The window gets its own copy of the monitor; a later set_primary_monitor() reaches only
  // windows created after it.
  auto window = std::make_shared<MemoryWindow>(spec, primary_monitor_, capture_exclusion_);
  windows_.push_back(window);
  return std::shared_ptr<Window>(window);
}

std::shared_ptr<MemoryWindow> MemoryWindowHost::memory_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& window : windows_) {
    // Destroyed windows stay in the list, so lookups have to filter them out.
    if (window->label() == label && !window->state().destroyed) return window;
  }
  return nullptr;
}

std::shared_ptr<Window> MemoryWindowHost::window(std::string_view label) { return memory_window(label); }

std::vector<std::shared_ptr<Window>> MemoryWindowHost::windows() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Window>> open;
  for (const auto& window : windows_) {
    if (!window->state().destroyed) open.push_back(window);
  }
  return open;
}

Result<std::optional<Monitor>, std::string> MemoryWindowHost::primary_monitor() {
  std::lock_guard lock(mutex_);
  return primary_monitor_;
}

Status MemoryWindowHost::emit(std::string_view event, const nlohmann::ordered_json& payload,
                              std::optional<std::string_view> target) {
  std::lock_guard lock(mutex_);
  // Unlike a window operation, a failed emit leaves no record.
  if (emit_failure_) return unexpected(*emit_failure_);
  emitted_.push_back(
      Emitted{std::string(event), payload, target ? std::optional<std::string>(std::string(*target)) : std::nullopt});
  return {};
}

// Runs setup on the UI thread first and returns its error without waiting. After that it blocks
// the calling thread until a code is set; an exit() made during setup counts, since the wait
// checks the condition before sleeping.
Result<int, std::string> MemoryWindowHost::run(std::function<Result<void, std::string>()> setup) {
  if (auto done = rt::run_on_ui(*ui_, setup); !done) return unexpected(done.error());
  std::unique_lock lock(mutex_);
  exited_.wait(lock, [&] { return exit_code_.has_value(); });
  return *exit_code_;
}

// The memory windows load no pages.
void MemoryWindowHost::set_page_server(PageServer) {}

void MemoryWindowHost::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins: exit(0) followed by exit(3) leaves 0.
    if (!exit_code_) exit_code_ = code;
  }
  // Wakes all waiters, as run() and wait_for_exit() may be waiting at once.
  exited_.notify_all();
}

void MemoryWindowHost::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  event_handler_ = std::move(handler);
}

void MemoryWindowHost::set_command_hook(CommandHook hook) {
  std::lock_guard lock(mutex_);
  command_hook_ = std::move(hook);
}

void MemoryWindowHost::set_primary_monitor(std::optional<Monitor> monitor) {
  std::lock_guard lock(mutex_);
  primary_monitor_ = std::move(monitor);
}

void MemoryWindowHost::fail_window_creation(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  creation_failure_ = std::move(text);
}

void MemoryWindowHost::fail_emit(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  emit_failure_ = std::move(text);
}

// Holding the mutex during the handler would deadlock as soon as the handler called a host method
// that locks it. With no handler installed the answer is Allow.
CloseDecision MemoryWindowHost::raise(MemoryWindow& window, const WindowEvent& event) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = event_handler_;
  }
  if (!handler) return CloseDecision::Allow;
  return rt::run_on_ui(*ui_, [&] { return handler(window, event); });
}

// An unknown or already destroyed label gives Allow and raises nothing. The local shared_ptr keeps
// the window alive through both events.
CloseDecision MemoryWindowHost::request_close(std::string_view label) {
  auto window = memory_window(label);
  if (!window) return CloseDecision::Allow;
  const auto decision = raise(*window, WindowEvent{WindowEvent::Kind::CloseRequested, {}});
  if (decision == CloseDecision::Allow) {
    (void)window->destroy();
    // Comes after destroy(), so the handler sees a closed window; its decision is not used here.
    raise(*window, WindowEvent{WindowEvent::Kind::Destroyed, {}});
  }
  return decision;
}

void MemoryWindowHost::drop_files(std::string_view label, std::vector<std::filesystem::path> paths) {
  if (auto window = memory_window(label)) raise(*window, WindowEvent{WindowEvent::Kind::FileDrop, std::move(paths)});
}

bool MemoryWindowHost::invoke(platform::CommandCall&& call) {
  CommandHook hook;
  {
    std::lock_guard lock(mutex_);
    hook = command_hook_;
  }
  // The hook runs on the calling thread, not the UI thread. Without a hook the call is not moved
  // from.
  return hook && hook(std::move(call));
}

std::vector<MemoryWindowHost::Emitted> MemoryWindowHost::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::vector<MemoryWindowHost::Emitted> MemoryWindowHost::emitted(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<Emitted> matching;
  std::copy_if(emitted_.begin(), emitted_.end(), std::back_inserter(matching),
               [&](const Emitted& e) { return e.event == event; });
  return matching;
}

std::optional<int> MemoryWindowHost::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

std::optional<int> MemoryWindowHost::wait_for_exit(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex_);
  // The wait's own result is not needed: at the deadline exit_code_ is still empty and is returned
  // as such.
  exited_.wait_for(lock, timeout, [&] { return exit_code_.has_value(); });
  return exit_code_;
}

}  // namespace parlune::platform::memory
