// The teleprompter's one voice-follow job: its UUID's value and its token,
// behind a lock held only to look at or change the slot.
#pragma once

#include <memory>
#include <optional>

#include "base/result.h"
#include "base/uuid.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/background_work.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::teleprompter_voice {

struct VoiceFollowJob {
  base::UuidValue id{};
  rt::CancellationToken token;
};

class VoiceFollowWork {
 public:
  rt::Guarded<std::optional<VoiceFollowJob>>& slot() { return slot_; }

 private:
  rt::Guarded<std::optional<VoiceFollowJob>> slot_;
};

// Held by the running command. Its end cancels its token, then empties the
// slot only while the slot still holds its id (a newer job is left alone).
class VoiceFollowGuard {
 public:
  VoiceFollowGuard(std::shared_ptr<VoiceFollowWork> work, VoiceFollowJob job, lib::WorkEntry entry)
      : work_(std::move(work)), job_(std::move(job)), entry_(std::move(entry)) {}
  VoiceFollowGuard(VoiceFollowGuard&& other) noexcept
      : work_(std::move(other.work_)), job_(std::move(other.job_)), entry_(std::move(other.entry_)) {}
  VoiceFollowGuard& operator=(VoiceFollowGuard&&) = delete;
  VoiceFollowGuard(const VoiceFollowGuard&) = delete;
  ~VoiceFollowGuard();

  const rt::CancellationToken& token() const { return job_.token; }

 private:
  std::shared_ptr<VoiceFollowWork> work_;
  VoiceFollowJob job_;
  lib::WorkEntry entry_;
};

// A new job in a slot that is empty or holds a stopped job; "busy" while a
// job that was not stopped holds it. The job is in the background list (when
// one is given) before it takes the slot, so a stop of every job never misses it.
Result<VoiceFollowGuard, lib::AppError> register_voice_follow(const std::shared_ptr<VoiceFollowWork>& work,
                                                              const base::UuidValue& id,
                                                              lib::BackgroundWork* background = nullptr);

// Cancels the job when it is the one named, or any job for none; the job's
// guard empties the slot.
void stop_voice_follow(VoiceFollowWork& work, const std::optional<base::UuidValue>& id = std::nullopt);

}  // namespace parlune::teleprompter_voice
