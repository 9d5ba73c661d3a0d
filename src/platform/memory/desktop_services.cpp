/*
 * Each service keeps its state behind its own mutex, so a test thread can script or inspect it
 * while the program uses it. Calls from the program are recorded or answered from queued values,
 * and the reading methods return copies taken under the lock. Where a callback has to run, it is
 * copied under the lock and called after release, because the mutexes are not recursive and the
 * callback may call back into the same service.
 */
#include "platform/memory/desktop_services.h"

#include <thread>
#include <utility>

namespace parlune::platform::memory {

Result<void, std::string> MemoryTray::create(const TraySpec& spec, TrayHandlers handlers) {
  std::lock_guard lock(mutex_);
  spec_ = spec;
  handlers_ = std::move(handlers);
  return {};
}

void MemoryTray::relabel(const std::vector<TrayMenuItem>& items) {
  std::lock_guard lock(mutex_);
  // Before create there is nothing to relabel, and the call is dropped rather than kept for later.
  if (!spec_) return;
  for (auto& shown : spec_->items) {
    for (const auto& item : items) {
      // Only the text changes: ids with no match in the menu are ignored, and menu items not named
      // in the call keep their text.
      if (item.id == shown.id) shown.text = item.text;
    }
  }
}

std::optional<TraySpec> MemoryTray::spec() const {
  std::lock_guard lock(mutex_);
  return spec_;
}

bool MemoryTray::choose(std::string_view item_id) {
  std::function<void(std::string_view)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return false;
    // The id is not checked against the menu's items, so the handler receives whatever the test
    // passes. The result says whether the tray exists, not whether a handler ran.
    handler = handlers_.on_menu;
  }
  if (handler) handler(item_id);
  return true;
}

bool MemoryTray::raise(const TrayIconEvent& event) {
  std::function<void(const TrayIconEvent&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return false;
    handler = handlers_.on_icon;
  }
  if (handler) handler(event);
  return true;
}

void MemoryDialogs::show_message(MessageKind kind, std::string_view title, std::string_view text) {
  std::lock_guard lock(mutex_);
  shown_.push_back(Shown{kind, std::string(title), std::string(text)});
}

std::vector<MemoryDialogs::Shown> MemoryDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

namespace {

// The caller must hold the mutex that guards the queue. Each answer is used once: with two queued,
// the third call gets the default choice.
FileChoice take_answer(std::deque<FileChoice>& answers) {
  if (answers.empty()) return FileChoice{};
  FileChoice choice = std::move(answers.front());
  answers.pop_front();
  return choice;
}

}  // namespace

FileChoice MemoryDialogs::save_file(const SaveFileRequest& request) {
  std::lock_guard lock(mutex_);
  // The request is recorded before an answer is looked for, so it shows up in the record even when
  // the queue is empty.
  save_requests_.push_back(request);
  return take_answer(save_answers_);
}

void MemoryDialogs::queue_save_answer(FileChoice choice) {
  std::lock_guard lock(mutex_);
  save_answers_.push_back(std::move(choice));
}

std::vector<SaveFileRequest> MemoryDialogs::save_requests() const {
  std::lock_guard lock(mutex_);
  return save_requests_;
}

FileChoice MemoryDialogs::open_file(const OpenFileRequest& request) {
  std::lock_guard lock(mutex_);
  open_requests_.push_back(request);
  return take_answer(open_answers_);
}

void MemoryDialogs::queue_open_answer(FileChoice choice) {
  std::lock_guard lock(mutex_);
  open_answers_.push_back(std::move(choice));
}

std::vector<OpenFileRequest> MemoryDialogs::open_requests() const {
  std::lock_guard lock(mutex_);
  return open_requests_;
}

void MemoryStopRequests::set_handler(std::function<void()> on_stop) {
  std::lock_guard lock(mutex_);
  on_stop_ = std::move(on_stop);
}

bool MemoryStopRequests::request_stop() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    // Working on a copy lets the handler replace or clear itself through set_handler; the result
    // still tells whether one was set when the request came in.
    handler = on_stop_;
  }
  if (handler) handler();
  return static_cast<bool>(handler);
}

Result<void, std::string> MemoryNotifications::notify(std::string_view title, std::string_view body) {
  std::chrono::milliseconds delay;
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Delay and hook are fixed here, at the start of the call. If the hook calls delay_by, the new
    // delay counts from the next notification on.
    delay = delay_;
    hook = hook_;
  }
  if (hook) hook();
  // A hung notification service, as the tests play it.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  // The lock is taken again only after the hook and the sleep, so other threads can use the
  // service meanwhile. The failure is read now, not at the start, so a fail_with made from the
  // hook or during the delay decides this very call.
  std::lock_guard lock(mutex_);
  // A failed notification is not added to the sent ones, and the failure stays set until fail_with
  // is given an empty optional.
  if (failure_) return unexpected(*failure_);
  sent_.push_back(Sent{std::string(title), std::string(body)});
  return {};
}

void MemoryNotifications::fail_with(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

void MemoryNotifications::on_notify(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

void MemoryNotifications::delay_by(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

std::vector<MemoryNotifications::Sent> MemoryNotifications::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

// The memory desktop is always the only instance.
Result<InstanceRole, std::string> MemorySingleInstance::claim(std::function<void(SecondLaunch)>) {
  // The second-launch callback is dropped without being stored, so it never runs.
  return InstanceRole::First;
}

}  // namespace parlune::platform::memory
