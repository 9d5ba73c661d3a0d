/*
 * Keeps a locked map of running jobs that the list and its entries own together, so an entry can
 * still leave after the list object is gone. Entering adds a job's kind and token, and the end of
 * its entry removes them and wakes the waiters. Cancelling only fires tokens; a caller that needs
 * the jobs gone waits for idleness afterwards.
 */
#include "lib/background_work.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace parlune::lib {

struct BackgroundJobs {
  std::mutex mutex;
  std::condition_variable left;
  // Raised before use, so the first job gets 1 and no two jobs of a list share an id.
  std::uint64_t next_id = 0;
  std::map<std::uint64_t, std::pair<WorkKind, rt::CancellationToken>> running;
};

namespace {

// An empty list of kinds matches nothing: cancel then fires no token and wait_idle returns true at
// once.
bool among(WorkKind kind, std::initializer_list<WorkKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

// The place held so far is given up before the other's is taken over. Without the self-check,
// assigning an entry to itself would drop its own job from the list.
WorkEntry& WorkEntry::operator=(WorkEntry&& other) noexcept {
  if (this != &other) {
    leave();
    jobs_ = std::move(other.jobs_);
    id_ = other.id_;
  }
  return *this;
}

// Does nothing for an empty or moved-from entry, and the reset at the end makes a second call
// harmless.
void WorkEntry::leave() {
  if (!jobs_) return;
  {
    const std::lock_guard lock(jobs_->mutex);
    jobs_->running.erase(id_);
  }
  // Wakes all waiters, as each may be waiting for different kinds. The pointer is released only
  // after this, because it may be the last one keeping the mutex and the condition alive.
  jobs_->left.notify_all();
  jobs_.reset();
}

BackgroundWork::BackgroundWork() : jobs_(std::make_shared<BackgroundJobs>()) {}

WorkEntry BackgroundWork::enter(WorkKind kind, rt::CancellationToken token) {
  const std::lock_guard lock(jobs_->mutex);
  const auto id = ++jobs_->next_id;
  jobs_->running.emplace(id, std::make_pair(kind, std::move(token)));
  return WorkEntry(jobs_, id);
}

// Works on a snapshot: a job that enters after the tokens were copied is not cancelled.
void BackgroundWork::cancel(std::initializer_list<WorkKind> kinds) const {
  std::vector<rt::CancellationToken> fired;
  {
    const std::lock_guard lock(jobs_->mutex);
    for (const auto& [id, job] : jobs_->running) {
      if (among(job.first, kinds)) fired.push_back(job.second);
    }
  }
  // Outside the lock: a token's callbacks may end their job, which leaves the list.
  for (const auto& token : fired) token.cancel();
}

bool BackgroundWork::wait_idle(std::initializer_list<WorkKind> kinds,
                               std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(jobs_->mutex);
  // The condition is tested before any waiting, so an idle list gives true even when the deadline
  // has passed. Jobs that enter during the wait count as well.
  return jobs_->left.wait_until(lock, deadline, [&] {
    return std::none_of(jobs_->running.begin(), jobs_->running.end(),
                        [&](const auto& entry) { return among(entry.second.first, kinds); });
  });
}

WorkEntry enter_app_work(AppHandle& app, WorkKind kind, rt::CancellationToken token) {
  auto background = app.states().find<BackgroundWork>();
  // Without a list the token is dropped here, so cancel_app_work cannot reach that job later.
  return background ? background->enter(kind, std::move(token)) : WorkEntry{};
}

void cancel_app_work(AppHandle& app, std::initializer_list<WorkKind> kinds) {
  if (auto background = app.states().find<BackgroundWork>()) background->cancel(kinds);
}

}  // namespace parlune::lib
