// A time limit that the caller ends itself once the response has brought what
// it waits for (the first text of a streamed answer). The transfer loop checks
// it beside its other limits, so it needs no thread or wake-up of its own.
#pragma once

#include <chrono>
#include <optional>

namespace parlune::net {

class ArrivalDeadline {
 public:
  explicit ArrivalDeadline(std::chrono::steady_clock::time_point at) : at_(at) {}

  // Called from the stream handler, on the transfer's own thread.
  void arrived() { arrived_ = true; }
  std::optional<std::chrono::steady_clock::time_point> pending() const {
    if (arrived_) return std::nullopt;
    return at_;
  }

 private:
  std::chrono::steady_clock::time_point at_;
  bool arrived_ = false;
};

}  // namespace parlune::net
