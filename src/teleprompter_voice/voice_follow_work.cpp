#include "teleprompter_voice/voice_follow_work.h"

namespace parlune::teleprompter_voice {

VoiceFollowGuard::~VoiceFollowGuard() {
  if (!work_) return;
  job_.token.cancel();
  auto slot = work_->slot().lock();
  if (*slot && (*slot)->id == job_.id) slot->reset();
}

Result<VoiceFollowGuard, lib::AppError> register_voice_follow(const std::shared_ptr<VoiceFollowWork>& work,
                                                              const base::UuidValue& id) {
  VoiceFollowJob job{id, rt::CancellationToken()};
  {
    auto slot = work->slot().lock();
    if (*slot && !(*slot)->token.is_cancelled()) return unexpected(lib::voice_follow_error("busy"));
    *slot = job;
  }
  return VoiceFollowGuard(work, std::move(job));
}

void stop_voice_follow(VoiceFollowWork& work, const std::optional<base::UuidValue>& id) {
  auto slot = work.slot().lock();
  if (*slot && (!id || (*slot)->id == *id)) (*slot)->token.cancel();
}

void stop_all_voice_follow(lib::AppHandle& app) {
  if (auto work = app.states().find<VoiceFollowWork>()) stop_voice_follow(*work);
}

}  // namespace parlune::teleprompter_voice
