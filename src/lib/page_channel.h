// A streaming channel that a page created for one command call: the handler
// sends messages while it runs, and the page receives them in index order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace parlune::lib {

// The transport's delivery of one channel's messages.
class PageChannelSink {
 public:
  virtual ~PageChannelSink() = default;
  // False once the page or its channel is gone.
  virtual bool deliver(std::uint64_t index, const nlohmann::ordered_json& message) = 0;
  // The end mark, carrying the index that would have come next.
  virtual void end(std::uint64_t index) = 0;
};

// Copies share one channel; the end mark goes out when the last copy is gone.
class PageChannel {
 public:
  explicit PageChannel(std::shared_ptr<PageChannelSink> sink);

  // Sends one message with the next index; "channel closed" once the page or its
  // channel is gone.
  Result<void, std::string> send(const nlohmann::ordered_json& message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace parlune::lib
