/*
 * Records one answer from the microphone until it is finished, cancelled or out of time. Each pass
 * reads a chunk, resamples it into frames, appends them to one buffer and now and then sends the
 * loudness to the page. After the loop the device is released, the last partial frame is padded,
 * and the clipped buffer is measured. A cancel gives an empty result, while a finish keeps what
 * was heard.
 */
#include "practice/recorder.h"

#include <algorithm>
#include <cmath>

#include "audio/capture.h"
#include "audio/resampler.h"
#include "json/writer.h"
#include "practice/delivery.h"

namespace parlune::practice {
namespace {

lib::AppError microphone_error() { return lib::practice_error("microphone"); }

}  // namespace

nlohmann::ordered_json meter_message(float level) {
  if (!std::isfinite(level)) return nullptr;
  // Whole levels go out as integers, so 0.0 is written as 0 and -1.0 as -1. The bound keeps the
  // cast within the range of a 64-bit integer.
  if (level == std::trunc(level) && std::fabs(level) < 1e15f) return static_cast<std::int64_t>(level);
  return json::float_value(level);
}

Result<std::optional<RecordedAnswer>, lib::AppError> run_practice_recorder(
    const std::shared_ptr<platform::AudioHost>& host, const std::optional<std::string>& device, const PracticeJob& job,
    const platform::PageChannel& meter, const rt::Clock& clock, std::chrono::steady_clock::duration limit) {
  if (job.cancel.is_cancelled()) return std::optional<RecordedAnswer>{};
  auto stream = audio::open_capture_stream(host, audio::CaptureKind::Mic, device);
  if (!stream) return unexpected(microphone_error());
  auto resampler = audio::create_resampler(stream->sample_rate);
  if (!resampler) return unexpected(microphone_error());

  // A tenth of a second of samples, 4,800 at 48,000 Hz; the lower bound of 1 keeps a read from
  // asking for nothing.
  const std::size_t block = std::max<std::size_t>(stream->sample_rate / 10, 1);
  auto metered_at = clock.now();
  // Counted from here, so the time spent opening the device does not shorten the answer.
  const auto deadline = metered_at + limit;
  std::vector<float> kept;
  std::vector<audio::AudioFrame> frames;
  if (!meter.send(meter_message(0.0f))) return unexpected(microphone_error());

  while (true) {
    if (job.cancel.is_cancelled()) return std::optional<RecordedAnswer>{};
    // Dropped samples would leave a gap in the answer, so they end the recording just as a failed
    // stream does.
    if (stream->failed->load() || stream->ring.dropped() > 0) return unexpected(microphone_error());
    const auto chunk = audio::read_capture_chunk(*stream, block);
    frames.clear();
    if (!audio::resample_push(*resampler, chunk.samples, frames)) return unexpected(microphone_error());
    for (const auto& frame : frames) kept.insert(kept.end(), frame.begin(), frame.end());
    const auto now = clock.now();
    // Tested after the chunk was appended, so the audio read in this pass is kept when the
    // recording ends.
    if (job.finish.is_cancelled() || now >= deadline) break;
    if (now - metered_at >= kMeterSpacing) {
      if (!meter.send(meter_message(chunk.rms))) return unexpected(microphone_error());
      metered_at = now;
    }
    // The pause ends early on a cancel, which the next pass then sees.
    job.cancel.wait_for(kRecorderPause);
  }
  // The device is released before the remaining work. The closing level of -1 is one that no
  // loudness can have, and a failed send is ignored because the audio is already in hand.
  stream->stream.reset();
  (void)meter.send(meter_message(-1.0f));

  if (!resampler->output_buffer.empty()) {
    kept.insert(kept.end(), resampler->output_buffer.begin(), resampler->output_buffer.end());
    // Zeros fill the last frame: with 100 samples left over, kFrameSamples - 100 zeros follow. The
    // leftover must not exceed one frame, or the unsigned subtraction would wrap.
    kept.resize(kept.size() + (audio::kFrameSamples - resampler->output_buffer.size()), 0.0f);
  }
  // Clipped before measuring, so the delivery figures describe exactly the samples that are
  // returned.
  if (kept.size() > kMaxKeptSamples) kept.resize(kMaxKeptSamples);
  auto delivery = measure_delivery(kept);
  if (!delivery) return std::optional<RecordedAnswer>{};
  return std::optional<RecordedAnswer>(RecordedAnswer{std::move(kept), *delivery});
}

}  // namespace parlune::practice
