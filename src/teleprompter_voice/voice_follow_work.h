// The teleprompter's one voice-follow job: its UUID's value and its token,
// behind a lock held only to look at or change the slot.
#pragma once

#include <memory>
#include <optional>

#include "base/result.h"
#include "base/uuid.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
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
  VoiceFollowGuard(std::shared_ptr<VoiceFollowWork> work, VoiceFollowJob job)
      : work_(std::move(work)), job_(std::move(job)) {}
  VoiceFollowGuard(VoiceFollowGuard&& other) noexcept : work_(std::move(other.work_)), job_(std::move(other.job_)) {}
  VoiceFollowGuard& operator=(VoiceFollowGuard&&) = delete;
  VoiceFollowGuard(const VoiceFollowGuard&) = delete;
  ~VoiceFollowGuard();

  const rt::CancellationToken& token() const { return job_.token; }

 private:
  std::shared_ptr<VoiceFollowWork> work_;
  VoiceFollowJob job_;
};

// A new job in a slot that is empty or holds a stopped job; "busy" while a
// job that was not stopped holds it.
Result<VoiceFollowGuard, lib::AppError> register_voice_follow(const std::shared_ptr<VoiceFollowWork>& work,
                                                              const base::UuidValue& id);

// Cancels the job when it is the one named, or any job for none; the job's
// guard empties the slot.
void stop_voice_follow(VoiceFollowWork& work, const std::optional<base::UuidValue>& id = std::nullopt);

// Every hiding and docking of the overlay, a session's start and a profile's
// deletion end every job.
void stop_all_voice_follow(lib::AppHandle& app);

}  // namespace parlune::teleprompter_voice
