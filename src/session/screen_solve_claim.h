// The claim of the one screen solve allowed at a time. Taking it sets the
// in-flight flag; dropping it unreleased clears the flag again, but only while
// its ticket is the newest, so a late claim never frees a newer request's flag.
// The orchestrator releases it when it hands the request to the generation
// task, which from then on clears the flag itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace parlune::session {

// The counter of claims, beside the in-flight flag.
struct ScreenSolveTickets {
  std::mutex mutex;
  std::uint64_t newest = 0;
};

class ScreenSolveClaim {
 public:
  // None while a solve is in flight.
  static std::optional<ScreenSolveClaim> take(std::shared_ptr<std::atomic<bool>> in_flight,
                                              std::shared_ptr<ScreenSolveTickets> tickets);

  ScreenSolveClaim() = default;  // holds nothing
  ScreenSolveClaim(ScreenSolveClaim&& other) noexcept;
  ScreenSolveClaim& operator=(ScreenSolveClaim&& other) noexcept;
  ~ScreenSolveClaim();

  // The flag is someone else's to clear now.
  void release();
  bool held() const { return in_flight_ != nullptr; }

 private:
  ScreenSolveClaim(std::shared_ptr<std::atomic<bool>> in_flight, std::shared_ptr<ScreenSolveTickets> tickets,
                   std::uint64_t ticket);
  void drop();

  std::shared_ptr<std::atomic<bool>> in_flight_;
  std::shared_ptr<ScreenSolveTickets> tickets_;
  std::uint64_t ticket_ = 0;
};

}  // namespace parlune::session
