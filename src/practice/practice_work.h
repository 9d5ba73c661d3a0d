// The practice room's shared state: the one job slot (a running recording,
// voice, question, follow-up or review job), and the local speech engine the
// recordings reuse. Each lock is held only to look at or change its slot,
// never across a wait, and never together with the other.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "local_stt/whisper_engine.h"
#include "preferences/app_preferences_record.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::practice {

struct PracticeJob {
  rt::CancellationToken cancel;  // give the work and its result up
  rt::CancellationToken finish;  // end a recording early, keeping what was heard
};

// The recordings' local engine, kept for the model it was loaded from.
struct PracticeEngine {
  preferences::LocalWhisperModel model = preferences::LocalWhisperModel::base;
  std::shared_ptr<local_stt::LocalWhisperEngine> engine;
};

class PracticeWork {
 public:
  rt::Guarded<std::shared_ptr<PracticeJob>>& slot() { return slot_; }
  rt::Guarded<std::optional<PracticeEngine>>& engine() { return engine_; }

 private:
  rt::Guarded<std::shared_ptr<PracticeJob>> slot_;
  rt::Guarded<std::optional<PracticeEngine>> engine_;
};

// Held while a job runs. Its end fires the job's cancel token, then empties
// the slot only while the slot still holds this job.
class PracticeJobGuard {
 public:
  PracticeJobGuard(std::shared_ptr<PracticeWork> work, std::shared_ptr<PracticeJob> job);
  PracticeJobGuard(PracticeJobGuard&& other) noexcept = default;
  PracticeJobGuard& operator=(PracticeJobGuard&&) = delete;
  PracticeJobGuard(const PracticeJobGuard&) = delete;
  ~PracticeJobGuard();

  const PracticeJob& job() const { return *job_; }

 private:
  std::shared_ptr<PracticeWork> work_;
  std::shared_ptr<PracticeJob> job_;
};

// The guard of a new job in the empty slot; "busy" while another job holds it.
Result<PracticeJobGuard, lib::AppError> begin_practice_job(const std::shared_ptr<PracticeWork>& work);

// Fires the running job's cancel token; its guard empties the slot.
void cancel_practice_job(PracticeWork& work);
// Fires the running recording's finish token.
void finish_practice_job(PracticeWork& work);
// The window closed or the program ends: cancels the job and lets the engine go.
void stop_practice(PracticeWork& work);

}  // namespace parlune::practice
