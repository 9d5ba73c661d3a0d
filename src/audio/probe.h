// The capture probe: five seconds of system-audio capture on one output
// device, reporting the loudest chunk seen so far while it runs, so the user
// can check the capture before a session. One probe runs at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/capture_error.h"
#include "audio/probe_result_record.h"
#include "base/result.h"
#include "platform/audio_devices.h"

namespace parlune::audio {

struct ProbeTiming {
  std::chrono::milliseconds duration{5000};
  std::chrono::milliseconds event_interval{100};
  std::chrono::milliseconds poll{8};
};

// Blocking for the whole probe. `report` receives the record at least
// `event_interval` apart while the probe runs, then once with `finished`.
Result<AudioProbeResult, CaptureError> run_audio_probe(const std::shared_ptr<platform::AudioHost>& host,
                                                       const std::optional<std::string>& device,
                                                       const std::function<void(const AudioProbeResult&)>& report,
                                                       const ProbeTiming& timing = {});

// The right to run the one probe of the process; released when destroyed.
class ProbeSlot {
 public:
  static std::optional<ProbeSlot> try_acquire();
  ProbeSlot(ProbeSlot&& other) noexcept;
  ProbeSlot& operator=(ProbeSlot&&) = delete;
  ProbeSlot(const ProbeSlot&) = delete;
  ProbeSlot& operator=(const ProbeSlot&) = delete;
  ~ProbeSlot();

 private:
  ProbeSlot() = default;
  bool held_ = true;
};

}  // namespace parlune::audio
