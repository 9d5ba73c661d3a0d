// The program's running background jobs, by kind: a sign-out, the data wipe,
// an update install and the shutdown name the kinds they stop instead of
// reaching into each job's own state. A job enters with its cancellation token
// while it runs and leaves when its entry goes.
//
//   lib::WorkEntry entry = background.enter(lib::WorkKind::companyResearch, token);
//   ...                                   // elsewhere:
//   background.cancel({lib::WorkKind::companyResearch});   // fires, never waits
//   background.wait_idle({lib::WorkKind::modelDownload}, deadline);
//
// Thread-safe; an entry may outlive the list it entered.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::lib {

// The teleprompter's voice follow ends at every hiding and docking of the
// overlay, a session's start and a profile's deletion.
enum class WorkKind { historyUpdate, companyResearch, jobAnalysis, modelDownload, voiceFollow };

// The list itself, shared by the work and its entries.
struct BackgroundJobs;

// A job's place in the list; moving it moves the place, its end leaves the list.
// An empty entry (made by default) stands for a job outside any list.
class WorkEntry {
 public:
  WorkEntry() = default;
  WorkEntry(WorkEntry&& other) noexcept : jobs_(std::move(other.jobs_)), id_(other.id_) {}
  WorkEntry& operator=(WorkEntry&& other) noexcept;
  WorkEntry(const WorkEntry&) = delete;
  WorkEntry& operator=(const WorkEntry&) = delete;
  ~WorkEntry() { leave(); }

 private:
  friend class BackgroundWork;
  WorkEntry(std::shared_ptr<BackgroundJobs> jobs, std::uint64_t id) : jobs_(std::move(jobs)), id_(id) {}
  void leave();

  std::shared_ptr<BackgroundJobs> jobs_;
  std::uint64_t id_ = 0;
};

// Jobs that stop through their own state stay out of this list: the practice
// room's job (two tokens, to give up and to finish early; the practice
// window's close stops it), the résumé imports (the import queue ends their
// PDF child) and the reminder scheduler (one token for the program's run).
class BackgroundWork {
 public:
  BackgroundWork();
  // The job is in the list until the entry goes; a cancel of its kind fires its token.
  WorkEntry enter(WorkKind kind, rt::CancellationToken token);
  // Fires the tokens of every running job of these kinds; never waits.
  void cancel(std::initializer_list<WorkKind> kinds) const;
  // Blocks until no job of these kinds runs; false when the deadline came first.
  bool wait_idle(std::initializer_list<WorkKind> kinds, std::chrono::steady_clock::time_point deadline) const;

 private:
  std::shared_ptr<BackgroundJobs> jobs_;
};

// The same through the list the app keeps in its state registry; while it keeps
// none, an empty entry and no cancellation.
WorkEntry enter_app_work(AppHandle& app, WorkKind kind, rt::CancellationToken token);
void cancel_app_work(AppHandle& app, std::initializer_list<WorkKind> kinds);

}  // namespace parlune::lib
