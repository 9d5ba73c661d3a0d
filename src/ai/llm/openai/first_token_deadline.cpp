/*
 * Races a waiting pool job against disarm() over one atomic phase. Whichever moves it away from
 * Armed first wins, and the phase never changes again.
 */
#include "ai/llm/openai/first_token_deadline.h"

#include <atomic>

#include "rt/task_pool.h"

namespace parlune::ai::llm {

struct FirstTokenDeadline::State {
  enum Phase { Armed, Disarmed, Fired };
  rt::CancellationToken attempt;
  rt::CancellationToken disarmed;  // wakes the waiting job early
  std::atomic<int> phase{Armed};
};

FirstTokenDeadline::FirstTokenDeadline(rt::CancellationToken attempt, std::chrono::steady_clock::time_point deadline)
    : state_(std::make_shared<State>()) {
  state_->attempt = std::move(attempt);
  // The job holds its own reference to the state, so it may outlive the object.
  rt::spawn([state = state_, deadline] {
    if (state->disarmed.wait_until(deadline)) return;
    int armed = State::Armed;
    if (state->phase.compare_exchange_strong(armed, State::Fired)) state->attempt.cancel();
  });
}

FirstTokenDeadline::~FirstTokenDeadline() { disarm(); }

void FirstTokenDeadline::disarm() {
  int armed = State::Armed;
  state_->phase.compare_exchange_strong(armed, State::Disarmed);
  // Cancelled even when the deadline has already fired; otherwise it ends the job's wait early
  // instead of occupying the pool until the deadline.
  state_->disarmed.cancel();
}

bool FirstTokenDeadline::fired() const { return state_->phase.load() == State::Fired; }

}  // namespace parlune::ai::llm
