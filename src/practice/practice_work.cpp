/*
 * Lets one practice job run at a time through a shared slot. begin_practice_job fills the slot and
 * returns a guard; cancelling and finishing only fire tokens of the job found there, and the
 * guard's destructor empties the slot.
 */
#include "practice/practice_work.h"

#include <utility>

namespace parlune::practice {

PracticeJobGuard::PracticeJobGuard(std::shared_ptr<PracticeWork> work, std::shared_ptr<PracticeJob> job)
    : work_(std::move(work)), job_(std::move(job)) {}

PracticeJobGuard::~PracticeJobGuard() {
  // A moved-from guard holds null pointers and must leave the job to the guard that took it over.
  if (!work_ || !job_) return;
  job_->cancel.cancel();
  auto slot = work_->slot().lock();
  if (*slot == job_) slot->reset();
}

Result<PracticeJobGuard, lib::AppError> begin_practice_job(const std::shared_ptr<PracticeWork>& work) {
  auto job = std::make_shared<PracticeJob>();
  {
    auto slot = work->slot().lock();
    if (*slot) return unexpected(lib::practice_error("busy"));
    *slot = job;
  }
  return PracticeJobGuard(work, std::move(job));
}

namespace {

std::shared_ptr<PracticeJob> running_job(PracticeWork& work) { return *work.slot().lock(); }

}  // namespace

void cancel_practice_job(PracticeWork& work) {
  if (auto job = running_job(work)) job->cancel.cancel();
}

void finish_practice_job(PracticeWork& work) {
  if (auto job = running_job(work)) job->finish.cancel();
}

void stop_practice(PracticeWork& work) {
  // The cancel comes before the reset, so an engine still being loaded is not stored after the
  // slot was emptied.
  cancel_practice_job(work);
  work.engine().lock()->reset();
}

}  // namespace parlune::practice
