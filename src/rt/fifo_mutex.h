// A mutex whose waiters are served in the order they asked (ticket order),
// held across long work such as service requests. A waiter whose token fires
// gives up its place without blocking anyone behind it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include "rt/cancellation_token.h"

namespace parlune::rt {

class FifoMutex {
 public:
  // Owns the mutex until destroyed or moved from.
  class Guard {
   public:
    Guard(Guard&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    void release();

   private:
    friend class FifoMutex;
    explicit Guard(FifoMutex* owner) : owner_(owner) {}
    FifoMutex* owner_;
  };

  FifoMutex() = default;
  FifoMutex(const FifoMutex&) = delete;
  FifoMutex& operator=(const FifoMutex&) = delete;

  // Waits for this caller's turn; nothing when the token fires first.
  std::optional<Guard> lock(const CancellationToken& token = {});

  // The holder and the waiters still in line.
  std::size_t queue_length();

 private:
  void pass_on();  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::set<std::uint64_t> abandoned_;
};

}  // namespace parlune::rt
