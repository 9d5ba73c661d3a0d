// Wakes one waiting thread from any other, without a lock: a press never
// blocks, so a device's capture callback may give it. A press while nobody
// waits is kept for the next wait; several presses before it count as one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace parlune::base {

class Doorbell {
 public:
  void press();
  // True when pressed since the last wait; false after the timeout. One thread waits.
  bool wait_for(std::chrono::nanoseconds timeout);

 private:
  static constexpr std::uint32_t kIdle = 0;
  static constexpr std::uint32_t kPressed = 1;
  static constexpr std::uint32_t kWaiting = 2;
  std::atomic<std::uint32_t> state_{kIdle};
};

}  // namespace parlune::base
