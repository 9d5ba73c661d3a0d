// Reads the host's GET /events stream on a thread of its own and hands out the
// frames one by one, each as its parsed {"event", "payload"} object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace parlune::host {

class EventReader {
 public:
  // Connects and returns once the stream is open (or failed to open).
  EventReader(int port, const std::string& token);
  ~EventReader();

  bool connected() const { return connected_; }
  // The next frame, or nothing when the stream ended or none came within the limit.
  std::optional<nlohmann::json> next(std::chrono::seconds limit = std::chrono::seconds(10));
  // The next frame before the deadline: a wait over a stream that never falls
  // silent (the session's metrics) still ends.
  std::optional<nlohmann::json> next_before(std::chrono::steady_clock::time_point deadline);
  // True once the server ended the stream.
  bool wait_until_ended(std::chrono::seconds limit = std::chrono::seconds(10));

 private:
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::deque<nlohmann::json> frames_;
  bool opened_ = false;
  bool connected_ = false;
  bool ended_ = false;
};

}  // namespace parlune::host
