/*
 * Lets one history job run at a time by keeping its cancellation token in a shared slot. A claim
 * fills the slot and empties it on release, and cancelling fires the token without emptying it.
 */
#include "history_ai/history_work.h"

#include <utility>

namespace parlune::history_ai {

std::optional<HistoryWorkClaim> HistoryWorkClaim::claim(HistoryWork& work,
                                                        std::optional<rt::CancellationToken>& locked_slot,
                                                        lib::BackgroundWork* background) {
  if (locked_slot) return std::nullopt;
  const rt::CancellationToken token;
  // The slot and the claim hold the same token, so a cancel through the slot reaches the job.
  locked_slot = token;
  auto entry = background ? background->enter(lib::WorkKind::historyUpdate, token) : lib::WorkEntry{};
  return HistoryWorkClaim(work, token, std::move(entry));
}

HistoryWorkClaim& HistoryWorkClaim::operator=(HistoryWorkClaim&& other) noexcept {
  if (this != &other) {
    // Frees the claim's own slot first, or its token would stay there and block later jobs.
    release();
    work_ = std::exchange(other.work_, nullptr);
    token_ = other.token_;
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void HistoryWorkClaim::release() {
  if (work_ == nullptr) return;
  auto slot = work_->job.lock();
  if (*slot && slot->value().same_as(token_)) slot->reset();
  // Makes a repeated release do nothing.
  work_ = nullptr;
}

void cancel_history_work(HistoryWork& work) {
  auto job = work.job.lock();
  if (*job) (*job)->cancel();
}

}  // namespace parlune::history_ai
