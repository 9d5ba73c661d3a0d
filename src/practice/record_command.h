// practice_record: one spoken answer, measured and turned into text by the
// managed service, the practice room's local engine or Groq.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/command_registry.h"
#include "platform/audio_devices.h"
#include "platform/page_call.h"
#include "practice/practice_ai_context.h"
#include "practice/practice_run_record.h"
#include "rt/clock.h"

namespace parlune::practice {

inline constexpr std::size_t kMaxRecordedAnswerChars = 2800;

struct RecordingDevices {
  std::shared_ptr<platform::AudioHost> audio;
  const rt::Clock& clock;
  std::chrono::steady_clock::duration limit = std::chrono::seconds(90);
};

// Null when nothing usable was heard or the recording was cancelled.
Result<std::optional<PracticeRecording>, lib::AppError> practice_record(const platform::CallingWindow& window,
                                                                        const std::string& language,
                                                                        const platform::PageChannel& meter,
                                                                        const PracticeAiContext& context,
                                                                        const RecordingDevices& devices);

void register_practice_record_command(lib::CommandRegistry& commands);

}  // namespace parlune::practice
