// Cooperative cancellation shared by every long-running job: a token is cheap to
// copy (copies are clones of one state), children are cancelled with their parent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace parlune::rt {

class CancellationToken {
 public:
  struct State;

  // Runs its callback's unregistration on destruction; once it is gone the
  // callback is not running and will never run.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

   private:
    friend class CancellationToken;
    Registration(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    void reset();
    std::shared_ptr<State> state_;
    std::uint64_t id_ = 0;
  };

  CancellationToken();

  // A new token that is cancelled when this one is (at once if it already is);
  // cancelling the child leaves this one untouched.
  CancellationToken child() const;

  void cancel() const;
  bool is_cancelled() const;

  // Block until cancelled or the deadline passes; true when cancelled.
  bool wait_until(std::chrono::steady_clock::time_point deadline) const;
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
    return wait_until(std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
  }
  void wait() const;

  // Runs fn once when the token is cancelled, on the cancelling thread; at once,
  // on this thread, when it is cancelled already.
  [[nodiscard]] Registration on_cancel(std::function<void()> fn) const;

  bool same_as(const CancellationToken& other) const { return state_ == other.state_; }

 private:
  explicit CancellationToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace parlune::rt
