// A job's own token that fires with its parent or when a time limit passes,
// remembering which came first. Unlike race_deadline the job is never left
// running: it looks at the token at its own wait points and decides itself.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "rt/cancellation_token.h"
#include "rt/deadline.h"
#include "rt/task_pool.h"

namespace parlune::rt {

class Watchdog {
 public:
  Watchdog(const CancellationToken& parent, std::chrono::steady_clock::duration limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  const CancellationToken& token() const;
  // Why the token fired; none while it has not.
  std::optional<RaceLoss> fired() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  CancellationToken::Registration parent_fired_;
  TaskHandle timer_;
};

}  // namespace parlune::rt
