// The host's event stream: every event the core emits, fanned out to each
// connected GET /events client as one server-sent-event frame.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "rt/channel.h"

namespace parlune::host {

// A client this many frames behind (a reader that stalled) is dropped: its
// stream ends after the frames already queued for it.
inline constexpr std::size_t kEventBacklog = 4096;

class EventHub {
 public:
  // A new client's queue of frames; it ends (Closed) once the hub is closed.
  rt::Receiver<std::string> subscribe();
  // Sends {"event": name, "payload": payload} to every client; with a target,
  // also "target", which only that window's page takes.
  void publish(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target = {});
  // Ends every stream; later subscriptions end at once.
  void close();

 private:
  std::mutex mutex_;
  std::vector<rt::Sender<std::string>> clients_;
  bool closed_ = false;
};

}  // namespace parlune::host
