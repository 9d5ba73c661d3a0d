/*
 * Registering puts the job in the slot and hands the running command a guard holding the same id
 * and token. A stop only cancels through the slot; the guard's end is what frees it.
 */
#include "teleprompter_voice/voice_follow_work.h"

namespace parlune::teleprompter_voice {

VoiceFollowGuard::~VoiceFollowGuard() {
  // A guard that was moved from has no work left, so its end neither cancels nor clears the job
  // its successor holds.
  if (!work_) return;
  job_.token.cancel();
  auto slot = work_->slot().lock();
  if (*slot && (*slot)->id == job_.id) slot->reset();
}

Result<VoiceFollowGuard, lib::AppError> register_voice_follow(const std::shared_ptr<VoiceFollowWork>& work,
                                                              const base::UuidValue& id,
                                                              lib::BackgroundWork* background) {
  VoiceFollowJob job{id, rt::CancellationToken()};
  auto entry = background ? background->enter(lib::WorkKind::voiceFollow, job.token) : lib::WorkEntry{};
  {
    auto slot = work->slot().lock();
    if (*slot && !(*slot)->token.is_cancelled()) return unexpected(lib::voice_follow_error("busy"));
    *slot = job;
  }
  return VoiceFollowGuard(work, std::move(job), std::move(entry));
}

void stop_voice_follow(VoiceFollowWork& work, const std::optional<base::UuidValue>& id) {
  auto slot = work.slot().lock();
  if (*slot && (!id || (*slot)->id == *id)) (*slot)->token.cancel();
}

}  // namespace parlune::teleprompter_voice
