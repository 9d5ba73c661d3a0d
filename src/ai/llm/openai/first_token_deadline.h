// The limit on how long an answer attempt may take until its first text: it
// cancels the attempt's token when the time passes before disarm() is called.
#pragma once

#include <chrono>
#include <memory>

#include "rt/cancellation_token.h"

namespace parlune::ai::llm {

class FirstTokenDeadline {
 public:
  FirstTokenDeadline(rt::CancellationToken attempt, std::chrono::steady_clock::time_point deadline);
  ~FirstTokenDeadline();
  FirstTokenDeadline(const FirstTokenDeadline&) = delete;
  FirstTokenDeadline& operator=(const FirstTokenDeadline&) = delete;

  // The first text came: the deadline no longer applies.
  void disarm();
  // True when the deadline passed first and cancelled the attempt.
  bool fired() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace parlune::ai::llm
