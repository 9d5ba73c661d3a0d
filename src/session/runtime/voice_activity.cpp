/*
 * Wraps the Silero detector's load, predict and reset functions in the VoiceActivity interface and
 * turns their error codes into text. Each call of the returned factory loads a detector of its
 * own, so two pipelines never mix the state that it carries from one frame to the next.
 */
#include "session/runtime/voice_activity.h"

#include <utility>

#include "audio/silero_model.h"
#include "audio/vad.h"

namespace parlune::session {

namespace {

class SileroVoiceActivity final : public VoiceActivity {
 public:
  explicit SileroVoiceActivity(audio::SileroVad vad) : vad_(std::move(vad)) {}

  Result<float, std::string> predict(std::span<const float> frame) override {
    auto probability = audio::silero_vad_predict(vad_, frame);
    if (!probability) return unexpected(audio::vad_error_text(probability.error()));
    return *probability;
  }
  void reset() override { audio::silero_vad_reset(vad_); }

 private:
  audio::SileroVad vad_;
};

}  // namespace

VoiceActivityFactory silero_voice_activity() {
  return []() -> Result<std::unique_ptr<VoiceActivity>, std::string> {
    auto vad = audio::load_silero_vad(audio::silero_model_bytes());
    if (!vad) return unexpected(audio::vad_error_text(vad.error()));
    return std::make_unique<SileroVoiceActivity>(std::move(*vad));
  };
}

}  // namespace parlune::session
