/*
 * Turns each published event into one server-sent-event text and queues it for the connected
 * clients, with one mutex guarding both the client list and the closed flag.
 */
#include "event_hub.h"

#include <algorithm>

#include "json/writer.h"

namespace parlune::host {

rt::Receiver<std::string> EventHub::subscribe() {
  auto [sender, receiver] = rt::channel<std::string>(kEventBacklog);
  std::lock_guard lock(mutex_);
  if (!closed_) clients_.push_back(std::move(sender));
  return std::move(receiver);
}

void EventHub::publish(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target) {
  nlohmann::ordered_json frame;
  frame["event"] = event;
  frame["payload"] = payload;
  if (!target.empty()) frame["target"] = target;
  const std::string text = "data: " + json::write(frame) + "\n\n";
  std::lock_guard lock(mutex_);
  // try_send does not wait, so a stalled client cannot hold up the publisher; a failed send
  // removes it.
  std::erase_if(clients_, [&](const rt::Sender<std::string>& client) { return !client.try_send(text); });
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  clients_.clear();
}

}  // namespace parlune::host
