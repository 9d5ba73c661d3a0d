// The speech probability of each 512-sample frame, as the audio thread asks
// for it: the embedded Silero model, or a scripted source in tests.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"

namespace parlune::session {

class VoiceActivity {
 public:
  virtual ~VoiceActivity() = default;
  virtual Result<float, std::string> predict(std::span<const float> frame) = 0;
  // Back to the start condition, keeping the loaded model.
  virtual void reset() = 0;
};

using VoiceActivityFactory = std::function<Result<std::unique_ptr<VoiceActivity>, std::string>()>;

// Loads the embedded Silero model for each pipeline.
VoiceActivityFactory silero_voice_activity();

}  // namespace parlune::session
