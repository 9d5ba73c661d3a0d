/*
 * Reads the event stream on its own thread, cuts it into frames and queues them for the test's
 * thread. The mutex guards the buffer, the queue and the flags, and each change wakes the waiting
 * callers. The constructor returns once the response status is known or the request has ended.
 */
#include "event_reader.h"

namespace parlune::host {

EventReader::EventReader(int port, const std::string& token) : client_("127.0.0.1", port) {
  client_.set_default_headers({{"Authorization", "Bearer " + token}});
  client_.set_read_timeout(std::chrono::seconds(60));
  thread_ = std::thread([this] {
    client_.Get(
        "/events",
        [this](const httplib::Response& response) {
          std::lock_guard lock(mutex_);
          opened_ = true;
          connected_ = response.status == 200;
          changed_.notify_all();
          return connected_;
        },
        [this](const char* data, std::size_t size) {
          std::lock_guard lock(mutex_);
          pending_.append(data, size);
          // A chunk may hold half a frame or several, so the tail after the last blank line waits
          // for more data.
          for (auto end = pending_.find("\n\n"); end != std::string::npos; end = pending_.find("\n\n")) {
            const std::string frame = pending_.substr(0, end);
            pending_.erase(0, end + 2);
            if (frame.starts_with("data: ")) frames_.push_back(nlohmann::json::parse(frame.substr(6)));
          }
          changed_.notify_all();
          return true;
        });
    // Reached however the request ends; setting opened_ here frees the constructor when no
    // response came.
    std::lock_guard lock(mutex_);
    opened_ = true;
    ended_ = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return opened_; });
}

EventReader::~EventReader() {
  // Ends the running request first; otherwise the join could wait on an open stream.
  client_.stop();
  thread_.join();
}

std::optional<nlohmann::json> EventReader::next(std::chrono::seconds limit) {
  return next_before(std::chrono::steady_clock::now() + limit);
}

std::optional<nlohmann::json> EventReader::next_before(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, deadline, [this] { return !frames_.empty() || ended_; });
  // Past the deadline a queued frame is held back, so loops over a busy stream still end.
  if (frames_.empty() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
  auto frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

bool EventReader::wait_until_ended(std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return ended_; });
}

}  // namespace parlune::host
