// The smaller desktop services in memory: tray, message dialogs,
// notifications, the single-instance claim and the OS version, each recording
// what the program asked of it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/notifications.h"
#include "platform/os_version.h"
#include "platform/single_instance.h"
#include "platform/stop_requests.h"
#include "platform/tray.h"

namespace parlune::platform::memory {

class MemoryTray final : public Tray {
 public:
  Result<void, std::string> create(const TraySpec& spec, TrayHandlers handlers) override;
  void relabel(const std::vector<TrayMenuItem>& items) override;

  std::optional<TraySpec> spec() const;
  // As the user would; false before the tray exists.
  bool choose(std::string_view item_id);
  bool raise(const TrayIconEvent& event);

 private:
  mutable std::mutex mutex_;
  std::optional<TraySpec> spec_;
  TrayHandlers handlers_;
};

class MemoryDialogs final : public Dialogs {
 public:
  struct Shown {
    MessageKind kind;
    std::string title;
    std::string text;
  };
  void show_message(MessageKind kind, std::string_view title, std::string_view text) override;
  std::vector<Shown> shown() const;

  // Answers the queued choices in order; an empty queue answers Cancelled.
  FileChoice save_file(const SaveFileRequest& request) override;
  void queue_save_answer(FileChoice choice);
  std::vector<SaveFileRequest> save_requests() const;

  // The same for the open dialog, with a queue and a record of its own.
  FileChoice open_file(const OpenFileRequest& request) override;
  void queue_open_answer(FileChoice choice);
  std::vector<OpenFileRequest> open_requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::deque<FileChoice> save_answers_;
  std::vector<SaveFileRequest> save_requests_;
  std::deque<FileChoice> open_answers_;
  std::vector<OpenFileRequest> open_requests_;
};

class MemoryNotifications final : public Notifications {
 public:
  struct Sent {
    std::string title;
    std::string body;
  };
  // After the delay: the failure if one is set, else the notification is recorded.
  Result<void, std::string> notify(std::string_view title, std::string_view body) override;
  std::vector<Sent> sent() const;
  void fail_with(std::optional<std::string> text);
  void delay_by(std::chrono::milliseconds delay);
  // Runs inside every notify, before it answers.
  void on_notify(std::function<void()> hook);

 private:
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;
  std::optional<std::string> failure_;
  std::chrono::milliseconds delay_{0};
  std::function<void()> hook_;
};

class MemoryStopRequests final : public StopRequests {
 public:
  void set_handler(std::function<void()> on_stop) override;
  // As the system's request would; false when no handler is set.
  bool request_stop();

 private:
  std::mutex mutex_;
  std::function<void()> on_stop_;
};

class MemorySingleInstance final : public SingleInstance {
 public:
  Result<InstanceRole, std::string> claim(std::function<void(SecondLaunch)> on_second_launch) override;
};

class MemoryOsVersion final : public OsVersionSource {
 public:
  explicit MemoryOsVersion(Result<OsVersion, long> version = OsVersion{10, 0, 19045}) : version_(version) {}
  Result<OsVersion, long> os_version() override { return version_; }
  void set(Result<OsVersion, long> version) { version_ = version; }

 private:
  Result<OsVersion, long> version_;
};

}  // namespace parlune::platform::memory
