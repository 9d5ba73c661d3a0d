/*
 * Opens a loopback stream without a microphone, polls it until the time is up and tracks the
 * highest chunk RMS, passing the running result to the callback. The streams are local to the run,
 * so capture stops when it returns. The slot is a separate flag shared by the process; the run
 * does not check it, so a caller takes it first and holds it to the end.
 */
#include "audio/probe.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "audio/capture.h"

namespace parlune::audio {
namespace {

// At 48 kHz an 8 ms poll brings about 384 samples, so one read can also catch up after a late
// wake-up.
constexpr std::size_t kProbeReadSamples = 8192;

std::atomic<bool> probe_running{false};

}  // namespace

Result<AudioProbeResult, CaptureError> run_audio_probe(const std::shared_ptr<platform::AudioHost>& host,
                                                       const std::optional<std::string>& device,
                                                       const std::function<void(const AudioProbeResult&)>& report,
                                                       const ProbeTiming& timing) {
  auto streams = open_session_streams(host, device, std::nullopt, false);
  if (!streams) return unexpected(streams.error());
  CaptureStream& stream = streams->loopback;

  AudioProbeResult result{0.0f, false, false, stream.device_name};
  const auto start = CaptureClock::now();
  auto last_event = start;
  for (auto now = start; now - start < timing.duration; now = CaptureClock::now()) {
    const float rms = read_capture_chunk(stream, kProbeReadSamples, now).rms;
    if (!std::isnan(rms)) result.peak_rms = std::max(result.peak_rms, rms);
    result.detected = result.peak_rms >= kProbeDetectedRms;
    if (now - last_event >= timing.event_interval) {
      report(result);
      last_event = now;
    }
    std::this_thread::sleep_for(timing.poll);
  }
  result.finished = true;
  report(result);
  return result;
}

std::optional<ProbeSlot> ProbeSlot::try_acquire() {
  bool expected = false;
  // Test and set are one atomic step, so of two simultaneous callers just one gets the slot.
  if (!probe_running.compare_exchange_strong(expected, true)) return std::nullopt;
  return ProbeSlot();
}

// The source gives up its claim, so its destructor leaves the flag alone.
ProbeSlot::ProbeSlot(ProbeSlot&& other) noexcept : held_(std::exchange(other.held_, false)) {}

ProbeSlot::~ProbeSlot() {
  if (held_) probe_running.store(false);
}

}  // namespace parlune::audio
