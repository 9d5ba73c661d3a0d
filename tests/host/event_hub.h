// The host's event stream: every event the core emits, fanned out to each
// connected GET /events client as one server-sent-event frame.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "rt/channel.h"

namespace parlune::host {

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
