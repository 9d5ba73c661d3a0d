// One spoken answer from the microphone: 16 kHz samples kept until finish,
// cancel or the time limit, a level meter streamed to the page meanwhile, and
// the delivery measures of what was kept.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/audio_devices.h"
#include "platform/page_call.h"
#include "practice/practice_run_record.h"
#include "practice/practice_work.h"
#include "rt/clock.h"

namespace parlune::practice {

inline constexpr std::chrono::seconds kRecordingLimit{90};
inline constexpr std::chrono::milliseconds kMeterSpacing{80};
inline constexpr std::chrono::milliseconds kRecorderPause{15};
inline constexpr std::size_t kMaxKeptSamples = 90 * 16'000;

struct RecordedAnswer {
  std::vector<float> samples;  // mono, 16 kHz
  PracticeDelivery delivery;
};

// A meter message: the level in its shortest single-precision form (an
// integer when integral), null when not finite.
nlohmann::ordered_json meter_message(float level);

// On a blocking worker. Nothing when cancelled or too little was spoken.
Result<std::optional<RecordedAnswer>, lib::AppError> run_practice_recorder(
    const std::shared_ptr<platform::AudioHost>& host, const std::optional<std::string>& device, const PracticeJob& job,
    const platform::PageChannel& meter, const rt::Clock& clock,
    std::chrono::steady_clock::duration limit = kRecordingLimit);

}  // namespace parlune::practice
