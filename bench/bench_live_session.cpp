// A live session in process, at the speed of real speech: the in-memory audio
// host is fed espeak-ng questions with silence between them in 10 ms blocks at
// wall-clock pace, the real voice model cuts them, and a loopback fake of the
// AI services answers every request at once. Per question it measures the time
// from the segment's last speech frame to the first streamed answer piece,
// beside the segmenter's hang-over in force for that segment (640 ms for the
// first; it adapts after), and the stages between: speech end -> transcription
// request -> final transcript -> answer taken up -> first piece. Where the
// speech ends and which hang-over applies come from the same voice model and
// segmenter run over the same audio beforehand.
// Goal: median overhead (latency - hang-over) of 50 ms at most.
//
// Run at 16 kHz mono and at 48 kHz stereo (the usual system audio, resampled).
// It also reports the time from the delivery of the closing frame's audio
// to the transcription request at the fake, beside its floor: the delivery
// of the block that brings the filter's delay past the closing frame (the
// input a band-limited resampler must see past a sample before it can let it
// out; none at 16 kHz). Goal: 10 ms at most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/fsm.h"
#include "audio/resampler.h"
#include "audio/silero_model.h"
#include "audio/vad.h"
#include "ipc/session_control.h"
#include "live_session_rig.h"
#include "platform/memory/audio_devices.h"
#include "support/fake_ai_server.h"
#include "support/speech.h"

namespace parlune::ipc {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using platform::memory::Direction;

const char* const kQuestions[] = {
    "Tell me about your last project?",         "Why do you want to work here?",
    "What was the hardest bug you fixed?",      "How do you handle a disagreement with a colleague?",
    "Where do you see yourself in five years?", "What is your greatest strength?",
};
constexpr std::size_t kCount = std::size(kQuestions);

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Where each segment's speech ends and where its closing frame ends (device
// sample indexes), and the hang-over that closed it, as the session's
// resampler and segmenter will see the same audio.
struct SegmentEnd {
  std::size_t last_speech_sample = 0;
  std::size_t closing_sample = 0;
  std::uint32_t hangover_ms = 0;
};

std::vector<SegmentEnd> segment_ends(const std::vector<float>& audio, std::uint32_t rate) {
  auto vad = audio::load_silero_vad(audio::silero_model_bytes());
  auto resampler = audio::create_resampler(rate);
  if (!vad || !resampler) return {};
  std::vector<audio::AudioFrame> frames;
  if (!audio::resample_push(*resampler, audio, frames)) return {};
  auto fsm = audio::speech_fsm_new();
  std::vector<SegmentEnd> ends;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto p = audio::silero_vad_predict(*vad, frames[f]);
    if (!p) return {};
    const std::uint32_t hangover = fsm.pause_history.hangover_ms;
    const auto event = audio::speech_fsm_step(fsm, frames[f], *p);
    if (event && std::holds_alternative<audio::SpeechSegment>(*event)) {
      // The filter's output lines up with its input: 16 kHz sample n is device sample n * rate / 16000.
      const std::size_t closed_at = (f + 1) * audio::kFrameSamples;
      const std::size_t speech_end =
          closed_at - std::min<std::size_t>(closed_at, hangover * audio::kPipelineRate / 1000);
      ends.push_back({speech_end * rate / audio::kPipelineRate, closed_at * rate / audio::kPipelineRate, hangover});
    }
  }
  return ends;
}

// Arrival times of the transcription requests; every request is answered at once.
class InstantFake {
 public:
  InstantFake() {
    fake.otherwise([this](const test::PeerRequest& request, httplib::Response& response) {
      std::size_t index = 0;
      if (request.path == test::kOpenAiTranscriptions) {
        std::lock_guard lock(mutex);
        index = std::min(stt_arrivals.size(), kCount - 1);
        stt_arrivals.push_back(Clock::now());
        response.set_content(test::transcript_done(kQuestions[index]), "text/event-stream");
        return;
      }
      response.set_content(test::responses_delta("<type>BEHAVIORAL</type><script>I would say ") +
                               test::responses_delta("this.</script><points></points>") +
                               test::responses_completed(10, 5),
                           "text/event-stream");
    });
  }

  test::FakeAiServer fake;
  std::mutex mutex;
  std::vector<Clock::time_point> stt_arrivals;
};

void BM_LiveSessionAnswerLatency(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const auto channels = static_cast<std::uint16_t>(state.range(1));
  const std::size_t block_samples = rate / 100;  // 10 ms
  // The questions with 3 s of silence after each.
  std::vector<float> audio;
  for (const char* question : kQuestions) {
    const auto spoken = test::spoken_samples(question, rate, 1);
    if (spoken.empty()) return state.SkipWithError("espeak-ng or sox failed");
    for (const auto sample : spoken) audio.push_back(static_cast<float>(sample) / 32768.0f);
    audio.insert(audio.end(), 3 * rate, 0.0f);
  }
  const auto ends = segment_ends(audio, rate);
  if (ends.size() != kCount) return state.SkipWithError("the segmenter did not cut one segment per question");
  const auto probe = audio::create_resampler(rate);
  if (!probe) return state.SkipWithError("no resampler for the rate");
  const auto filter_delay = static_cast<std::size_t>(std::ceil(probe->filter_delay * rate / audio::kPipelineRate));

  for (auto _ : state) {
    InstantFake ai;
    bench::LiveSessionRig rig(ai.fake, rate, channels);
    auto& [folder, db, app, sessions, host, commands] = rig;

    const auto started = *testing::call_command(commands, *app, "start_session", {{"profileId", ""}}, "overlay");
    if (started.kind != platform::CommandAnswer::Kind::Json) return state.SkipWithError(started.body.c_str());
    while (host->open_streams(Direction::Output, "Speakers") == 0) std::this_thread::yield();

    // The device's part: one block every 10 ms, at wall-clock pace.
    std::vector<Clock::time_point> spoken_end(kCount), closing_played(kCount), filter_passed(kCount);
    const auto begin = Clock::now();
    std::size_t next_end = 0, next_close = 0, next_passed = 0;
    std::vector<float> interleaved;
    for (std::size_t offset = 0, block = 0; offset < audio.size(); offset += block_samples, ++block) {
      std::this_thread::sleep_until(begin + block * 10ms);
      const std::size_t end = std::min(offset + block_samples, audio.size());
      interleaved.clear();
      for (std::size_t i = offset; i < end; ++i) interleaved.insert(interleaved.end(), channels, audio[i]);
      host->deliver(Direction::Output, "Speakers", interleaved);
      const auto now = Clock::now();
      if (next_end < kCount && ends[next_end].last_speech_sample < end) spoken_end[next_end++] = now;
      if (next_close < kCount && ends[next_close].closing_sample <= end) closing_played[next_close++] = now;
      if (next_passed < kCount && ends[next_passed].closing_sample + filter_delay <= end)
        filter_passed[next_passed++] = now;
    }
    (void)stop_session(*sessions, db.repo());

    // Match each question's events: its final transcript, the answer taken up
    // for it, and that answer's first piece.
    std::vector<Clock::time_point> finals, taken, first_piece(kCount);
    std::vector<std::string> request_ids;
    for (const auto& event : app->events()) {
      if (event.name != "copilot-event") continue;
      const auto& type = event.payload["type"];
      if (type == "transcriptFinal") finals.push_back(event.at);
      if (type == "generationStarted") {
        taken.push_back(event.at);
        request_ids.push_back(event.payload["payload"]["requestId"]);
      }
      if (type == "tokenDelta") {
        const auto id = std::find(request_ids.begin(), request_ids.end(), event.payload["payload"]["requestId"]);
        const auto index = static_cast<std::size_t>(id - request_ids.begin());
        if (index < kCount && first_piece[index] == Clock::time_point{}) first_piece[index] = event.at;
      }
    }
    if (finals.size() < kCount || taken.size() < kCount || ai.stt_arrivals.size() < kCount) {
      return state.SkipWithError(("only " + std::to_string(finals.size()) + " transcripts and " +
                                  std::to_string(taken.size()) + " answers for " + std::to_string(kCount) +
                                  " questions")
                                     .c_str());
    }
    std::vector<double> latency, overhead, to_request, to_final, to_taken, to_piece, close_to_request, close_floor;
    for (std::size_t i = 0; i < kCount; ++i) {
      close_to_request.push_back(ms(ai.stt_arrivals[i] - closing_played[i]));
      close_floor.push_back(ms(filter_passed[i] - closing_played[i]));
      latency.push_back(ms(first_piece[i] - spoken_end[i]));
      overhead.push_back(latency.back() - ends[i].hangover_ms);
      to_request.push_back(ms(ai.stt_arrivals[i] - spoken_end[i]));
      to_final.push_back(ms(finals[i] - ai.stt_arrivals[i]));
      to_taken.push_back(ms(taken[i] - finals[i]));
      to_piece.push_back(ms(first_piece[i] - taken[i]));
      std::printf(
          "question %zu: %.1f ms to the first piece (hang-over %u ms, overhead %.1f ms), closing frame -> "
          "request %.1f ms (floor %.1f ms)\n",
          i + 1, latency.back(), ends[i].hangover_ms, overhead.back(), close_to_request.back(), close_floor.back());
    }
    state.counters["latency_ms"] = median(latency);
    state.counters["overhead_ms"] = median(overhead);
    state.counters["speech_end_to_stt_request_ms"] = median(to_request);
    state.counters["stt_request_to_final_ms"] = median(to_final);
    state.counters["final_to_taken_up_ms"] = median(to_taken);
    state.counters["taken_up_to_first_piece_ms"] = median(to_piece);
    state.counters["closing_frame_to_stt_request_ms"] = median(close_to_request);
    state.counters["closing_frame_floor_ms"] = median(close_floor);
    state.counters["filter_delay_ms"] = static_cast<double>(filter_delay) * 1000 / rate;
  }
}
BENCHMARK(BM_LiveSessionAnswerLatency)->Args({16000, 1})->Args({48000, 2})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace parlune::ipc

BENCHMARK_MAIN();
