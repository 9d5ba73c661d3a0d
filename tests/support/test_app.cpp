/*
 * Records emitted events under one mutex and wakes waiting tests through a condition variable, so
 * events may be emitted on one thread and awaited on another. The command helper hands the
 * dispatcher a one-shot responder and blocks on its other end until an answer arrives.
 */
#include "support/test_app.h"

#include <algorithm>

#include "lib/dispatcher.h"
#include "rt/oneshot.h"

namespace parlune::testing {

Result<void, std::string> TestApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  std::function<void(const Event&)> hook;
  {
    std::lock_guard lock(mutex_);
    // A failing emit leaves no trace: nothing is recorded, no waiter wakes and the hook does not
    // run.
    if (emit_failure_) return unexpected(*emit_failure_);
    events_.push_back({"", std::string(event), payload});
    // The hook is copied under the lock but called after its release, so it can call events() or
    // emit again without deadlocking on the mutex.
    hook = emit_hook_;
  }
  emitted_.notify_all();
  if (hook) hook(Event{"", std::string(event), payload});
  return {};
}

void TestApp::on_emit(std::function<void(const Event&)> hook) {
  std::lock_guard lock(mutex_);
  emit_hook_ = std::move(hook);
}

Result<void, std::string> TestApp::emit_to(std::string_view window_label, std::string_view event,
                                           const nlohmann::ordered_json& payload) {
  {
    // An event for one window is only recorded; the failure text and the hook apply to emit alone.
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(window_label), std::string(event), payload});
  }
  emitted_.notify_all();
  return {};
}

void TestApp::fail_emits(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  emit_failure_ = std::move(text);
}

Result<std::filesystem::path, std::string> TestApp::app_data_folder() const {
  if (!app_data_folder_) return unexpected(std::string("no application-data folder"));
  return *app_data_folder_;
}

std::vector<TestApp::Event> TestApp::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void TestApp::forget_events() {
  std::lock_guard lock(mutex_);
  // Swapping with an empty vector also gives up the storage, which clear() would keep.
  std::vector<Event>().swap(events_);
}

bool TestApp::wait_for_events(std::string_view name, std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Counts events already recorded too, whichever window they went to, so an event emitted before
  // the wait is not missed. Events dropped by forget_events no longer count.
  return emitted_.wait_for(lock, limit, [&] {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(),
                                                  [&](const Event& event) { return event.name == name; })) >= count;
  });
}

std::optional<platform::CommandAnswer> call_command(const lib::CommandRegistry& commands, lib::AppHandle& app,
                                                    std::string name, nlohmann::json arguments, std::string window,
                                                    std::shared_ptr<platform::ChannelOpener> channels) {
  auto [responder, reply] = rt::oneshot<platform::CommandAnswer>();
  platform::CommandCall call{std::move(name), std::move(arguments), platform::CallingWindow{std::move(window)},
                             std::move(responder), std::move(channels)};
  if (!lib::invoke_dispatcher(commands, app, std::move(call))) return std::nullopt;
  auto answer = reply.recv();
  // The responder went away without answering; the test gets a failure answer instead of an empty
  // optional, which is kept for calls not taken.
  if (!answer) return platform::CommandAnswer{platform::CommandAnswer::Kind::Failure, "no answer"};
  return std::move(*answer);
}

}  // namespace parlune::testing
