// The one AI job over stored sessions (the AI update of a session's answers or
// a profile review): its cancellation token while it runs. The job's owner
// fills and empties the slot; anyone may cancel what it holds.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "lib/background_work.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::history_ai {

inline constexpr std::chrono::seconds kHistoryWorkTimeLimit{60};

struct HistoryWork {
  rt::Guarded<std::optional<rt::CancellationToken>> job;
  // The limit of later jobs, from their start to their answer; tests shorten it.
  std::atomic<std::chrono::milliseconds::rep> limit_ms{
      std::chrono::duration_cast<std::chrono::milliseconds>(kHistoryWorkTimeLimit).count()};

  bool running() { return job.lock()->has_value(); }
  std::chrono::milliseconds time_limit() const { return std::chrono::milliseconds(limit_ms.load()); }
};

// A job's hold on the slot. It empties the slot when it ends, but only while
// the slot still holds its own token: a job ending late never takes the next
// job's token out.
class HistoryWorkClaim {
 public:
  // A fresh token in the slot, which the caller holds locked (`work.job`);
  // none while another job holds it. The claim must outlive that lock. With a
  // list of background work, the job is in it as a history update while the
  // claim lasts.
  static std::optional<HistoryWorkClaim> claim(HistoryWork& work, std::optional<rt::CancellationToken>& locked_slot,
                                               lib::BackgroundWork* background = nullptr);

  HistoryWorkClaim(HistoryWorkClaim&& other) noexcept
      : work_(other.work_), token_(other.token_), entry_(std::move(other.entry_)) {
    other.work_ = nullptr;
  }
  HistoryWorkClaim(const HistoryWorkClaim&) = delete;
  HistoryWorkClaim& operator=(const HistoryWorkClaim&) = delete;
  HistoryWorkClaim& operator=(HistoryWorkClaim&& other) noexcept;
  ~HistoryWorkClaim() { release(); }

  const rt::CancellationToken& token() const { return token_; }

 private:
  HistoryWorkClaim(HistoryWork& work, rt::CancellationToken token, lib::WorkEntry entry)
      : work_(&work), token_(std::move(token)), entry_(std::move(entry)) {}
  void release();
  HistoryWork* work_;
  rt::CancellationToken token_;
  lib::WorkEntry entry_;
};

// Fires the running job's token, if any; the job then ends and empties its slot.
void cancel_history_work(HistoryWork& work);

}  // namespace parlune::history_ai
