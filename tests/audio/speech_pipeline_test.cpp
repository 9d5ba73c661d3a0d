// Real speech through the real model: device samples -> capture ring ->
// resampler -> Silero -> segmenter -> WAV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/fsm.h"
#include "audio/resampler.h"
#include "audio/silero_model.h"
#include "audio/vad.h"
#include "audio/wav.h"
#include "platform/memory/audio_devices.h"
#include "support/noise.h"
#include "support/speech.h"

namespace parlune::audio {
namespace {

using platform::SampleFormat;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;

constexpr std::uint32_t kDeviceRate = 48000;
constexpr std::uint16_t kDeviceChannels = 2;
constexpr std::size_t kBlockFrames = kDeviceRate / 100;  // the device delivers every 10 ms

struct Segment {
  std::uint32_t duration_ms;
  std::uint32_t wav_ms;
  std::size_t ends_at_block;
  std::vector<float> samples;
  std::size_t end_sample;          // in the 16 kHz stream, after the closing frame
  std::size_t input_before_close;  // device samples read before the chunk that closed it
};

CaptureStream open_speakers(const std::shared_ptr<MemoryAudioHost>& host) {
  DeviceSpec speakers;
  speakers.name = "Speakers";
  speakers.direction = Direction::Output;
  speakers.config = {kDeviceRate, kDeviceChannels, SampleFormat::I16};
  host->add_device(speakers);
  return std::move(*open_capture_stream(host, CaptureKind::Loopback, std::nullopt));
}

// The system-audio road of one session, driven block by block.
class Road {
 public:
  Road() : stream_(open_speakers(host_)) {
    resampler_ = std::move(*create_resampler(stream_.sample_rate));
    vad_ = std::move(*load_silero_vad(silero_model_bytes()));
  }

  void play(const std::vector<std::int16_t>& interleaved) {
    const std::size_t block = kBlockFrames * kDeviceChannels;
    for (std::size_t at = 0; at < interleaved.size(); at += block) {
      const auto end = std::min(interleaved.size(), at + block);
      host_->deliver(Direction::Output, "Speakers",
                     std::vector<std::int16_t>(interleaved.begin() + static_cast<std::ptrdiff_t>(at),
                                               interleaved.begin() + static_cast<std::ptrdiff_t>(end)));
      const auto chunk = read_capture_chunk(stream_, std::max<std::size_t>(512, stream_.sample_rate / 50));
      process(chunk.samples);
      read_.insert(read_.end(), chunk.samples.begin(), chunk.samples.end());
      ++blocks_;
    }
  }

  const std::vector<Segment>& segments() const { return segments_; }
  // Every device sample read, mixed to mono.
  const std::vector<float>& read() const { return read_; }

 private:
  void process(std::span<const float> samples) {
    frames_.clear();
    ASSERT_TRUE(resample_push(resampler_, samples, frames_));
    for (const auto& frame : frames_) {
      ++frames_seen_;
      auto p = silero_vad_predict(vad_, frame);
      ASSERT_TRUE(p.has_value()) << vad_error_text(p.error());
      auto event = speech_fsm_step(fsm_, frame, *p);
      if (!event) continue;
      if (auto* segment = std::get_if<SpeechSegment>(&*event)) {
        segments_.push_back({segment->duration_ms, wav_ms(encode_wav(segment->samples)), blocks_, segment->samples,
                             frames_seen_ * kFrameSamples, read_.size()});
      }
    }
  }

  std::shared_ptr<MemoryAudioHost> host_ = std::make_shared<MemoryAudioHost>();
  CaptureStream stream_;
  FrameResampler resampler_;
  SileroVad vad_;
  SpeechFsm fsm_ = speech_fsm_new();
  std::vector<AudioFrame> frames_;
  std::vector<Segment> segments_;
  std::vector<float> read_;
  std::size_t blocks_ = 0;
  std::size_t frames_seen_ = 0;
};

std::vector<std::int16_t> silence(std::uint32_t ms) { return std::vector<std::int16_t>(ms * 48 * kDeviceChannels); }

std::vector<std::int16_t> interleave(const std::vector<float>& mono) {
  std::vector<std::int16_t> out;
  for (float s : mono) out.insert(out.end(), kDeviceChannels, static_cast<std::int16_t>(s * 32767.0f));
  return out;
}

// Milliseconds between the first and the last loud sample.
std::uint32_t voiced_ms(const std::vector<std::int16_t>& interleaved) {
  std::size_t first = interleaved.size(), last = 0;
  for (std::size_t i = 0; i < interleaved.size(); ++i) {
    if (std::abs(interleaved[i]) > 600) {
      first = std::min(first, i);
      last = i;
    }
  }
  return first > last ? 0 : static_cast<std::uint32_t>((last - first) / kDeviceChannels / 48);
}

TEST(SpeechPipeline, EachUtteranceBecomesOneSegment) {
  const std::vector<std::string> utterances{"Tell me about a project you are proud of.",
                                            "Why do you want to work with our team?"};
  Road road;
  std::vector<std::uint32_t> spoken_ms;
  std::vector<std::size_t> ended_by_block;
  std::size_t blocks = 0;
  auto play = [&](const std::vector<std::int16_t>& audio) {
    road.play(audio);
    blocks += (audio.size() + kBlockFrames * kDeviceChannels - 1) / (kBlockFrames * kDeviceChannels);
  };
  play(silence(800));
  for (const auto& text : utterances) {
    const auto speech = test::spoken_samples(text, kDeviceRate, kDeviceChannels);
    ASSERT_FALSE(speech.empty()) << "espeak-ng or sox failed";
    spoken_ms.push_back(voiced_ms(speech));
    play(speech);
    play(silence(1500));
    ended_by_block.push_back(blocks);
  }

  const auto& segments = road.segments();
  for (std::size_t i = 0; i < segments.size() && i < spoken_ms.size(); ++i) {
    std::printf("utterance %zu: spoken %u ms, segment %u ms, wav %u ms\n", i, spoken_ms[i], segments[i].duration_ms,
                segments[i].wav_ms);
  }
  ASSERT_EQ(segments.size(), utterances.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // The segment covers the utterance: not much less (the model misses the
    // first and last quiet sounds), not much more (pre-roll and resampler delay).
    EXPECT_GE(segments[i].duration_ms, spoken_ms[i] * 8 / 10) << "utterance " << i;
    EXPECT_LE(segments[i].duration_ms, spoken_ms[i] + 600) << "utterance " << i;
    // The WAV holds the trailing silence of the hang-over as well: 400 to
    // 900 ms, reached in whole 32 ms frames.
    EXPECT_GE(segments[i].wav_ms, segments[i].duration_ms + 400) << "utterance " << i;
    EXPECT_LE(segments[i].wav_ms, segments[i].duration_ms + 928) << "utterance " << i;
    // And it is cut during the silence after its own utterance.
    EXPECT_LE(segments[i].ends_at_block, ended_by_block[i]) << "utterance " << i;
    if (i > 0) {
      EXPECT_GT(segments[i].ends_at_block, ended_by_block[i - 1]) << "utterance " << i;
    }
  }
}

// At its close a segment holds the resampled stream up to its closing frame,
// sample for sample, and it closes as soon as the filter has let that frame
// out: the input read before the closing read reaches past the segment's end
// by less than the filter's delay and one of its blocks (6 + 9 ms at 48 kHz),
// not by a further block of input held back.
TEST(SpeechPipeline, ASegmentHoldsItsWholeTailAtItsClose) {
  const auto speech = test::spoken_samples("Tell me about a project you are proud of.", kDeviceRate, kDeviceChannels);
  ASSERT_FALSE(speech.empty()) << "espeak-ng or sox failed";
  Road road;
  road.play(silence(800));
  road.play(speech);
  road.play(silence(1500));
  ASSERT_EQ(road.segments().size(), 1u);
  const Segment& segment = road.segments()[0];

  auto whole = create_resampler(kDeviceRate);
  ASSERT_TRUE(whole.has_value());
  std::vector<AudioFrame> frames;
  ASSERT_TRUE(resample_push(*whole, road.read(), frames));
  ASSERT_GE(frames.size() * kFrameSamples, segment.end_sample);
  ASSERT_GE(segment.end_sample, segment.samples.size());
  const std::size_t start = segment.end_sample - segment.samples.size();
  for (std::size_t i = 0; i < segment.samples.size(); ++i) {
    const std::size_t at = start + i;
    ASSERT_EQ(segment.samples[i], frames[at / kFrameSamples][at % kFrameSamples]) << "sample " << at;
  }

  const double read_ms = static_cast<double>(segment.input_before_close) * 1000 / kDeviceRate;
  const double end_ms = static_cast<double>(segment.end_sample) * 1000 / kPipelineRate;
  EXPECT_LT(read_ms - end_ms, 16.0) << "read " << read_ms << " ms, segment ends at " << end_ms << " ms";
}

TEST(SpeechPipeline, SilenceAndNoiseYieldNoSegment) {
  constexpr std::size_t kTenSeconds = 10 * kDeviceRate;
  const std::vector<std::pair<const char*, std::vector<std::int16_t>>> signals{
      {"silence", silence(10000)},
      {"white noise", interleave(test::white_noise(kTenSeconds, 0.3f, 1234))},
      {"pink noise", interleave(test::pink_noise(kTenSeconds, 0.3f, 5678))},
  };
  for (const auto& [name, audio] : signals) {
    Road road;
    road.play(audio);
    EXPECT_TRUE(road.segments().empty()) << name;
  }
}

}  // namespace
}  // namespace parlune::audio
