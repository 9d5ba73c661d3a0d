/*
 * Polls the microphone, resamples what it reads and collects the samples until a full window is
 * there. A window with enough speech is encoded and offered to the channel; then its samples leave
 * the buffer either way. Cancellation and a closed channel end the loop as success, while a device
 * or resampler fault ends it with the microphone error.
 */
#include "teleprompter_voice/voice_follow_capture.h"

#include <algorithm>
#include <chrono>

#include "audio/capture.h"
#include "audio/resampler.h"
#include "audio/wav.h"

namespace parlune::teleprompter_voice {
namespace {

constexpr std::chrono::milliseconds kCapturePause{15};

lib::AppError microphone_error() { return lib::voice_follow_error("microphone"); }

bool block_holds_speech(std::span<const float> block) {
  float sum = 0.0f;
  for (const float sample : block) sum += sample * sample;
  // Comparing the sum with the threshold times the size avoids a division and fits a short block
  // too. A full block needs a sum above 512 * 0.000004 = 0.002048; the last block of a
  // 40,000-sample window has 64 samples and needs 0.000256.
  return sum > kSpeechMeanSquare * static_cast<float>(block.size());
}

}  // namespace

bool window_holds_speech(std::span<const float> window) {
  std::size_t speech = 0;
  for (std::size_t at = 0; at < window.size() && speech < kSpeechBlocksNeeded; at += kSpeechBlock) {
    if (block_holds_speech(window.subspan(at, std::min(kSpeechBlock, window.size() - at)))) ++speech;
  }
  return speech >= kSpeechBlocksNeeded;
}

Result<void, lib::AppError> run_voice_follow_capture(const std::shared_ptr<platform::AudioHost>& host,
                                                     const std::optional<std::string>& device,
                                                     const rt::CancellationToken& token,
                                                     const rt::Sender<WavWindow>& windows,
                                                     rt::OneshotSender<bool> ready) {
  if (token.is_cancelled()) return {};
  auto stream = audio::open_capture_stream(host, audio::CaptureKind::Mic, device);
  if (!stream) return unexpected(microphone_error());
  auto resampler = audio::create_resampler(stream->sample_rate);
  if (!resampler) return unexpected(microphone_error());
  // Room for a window and one more read; a slow device's read may add more.
  std::vector<float> buffer;
  buffer.reserve(kCaptureReserve);
  std::vector<audio::AudioFrame> frames;
  // A tenth of a second at the device's own rate, for example 4,800 samples at 48 kHz; the minimum
  // of 1 keeps the size above zero.
  const std::size_t read_size = std::max<std::size_t>(stream->sample_rate / 10, 1);

  // When nobody waits for the signal any more, the capture ends without an error.
  if (!ready.send(true)) return {};
  while (true) {
    if (token.is_cancelled() || windows.is_closed()) return {};
    // Dropped samples would leave a gap inside a window, so they end the capture just as a failed
    // stream does.
    if (stream->failed->load() || stream->ring.dropped() > 0) return unexpected(microphone_error());
    const auto chunk = audio::read_capture_chunk(*stream, read_size);
    if (!chunk.samples.empty()) {
      frames.clear();
      if (!audio::resample_push(*resampler, chunk.samples, frames)) return unexpected(microphone_error());
      for (const auto& frame : frames) buffer.insert(buffer.end(), frame.begin(), frame.end());
    }
    if (buffer.size() >= kWindowSamples) {
      const std::span<const float> window(buffer.data(), kWindowSamples);
      if (window_holds_speech(window)) {
        // A full channel drops the window: the engine is behind the reader.
        (void)windows.try_send(audio::encode_wav(window));
      }
      // Windows do not overlap. Samples beyond the first 40,000 stay as the start of the next
      // window.
      buffer.erase(buffer.begin(), buffer.begin() + kWindowSamples);
    }
    token.wait_for(kCapturePause);
  }
}

}  // namespace parlune::teleprompter_voice
