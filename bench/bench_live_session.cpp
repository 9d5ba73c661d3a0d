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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assistant/assistant_config_record.h"
#include "audio/fsm.h"
#include "audio/silero_model.h"
#include "audio/vad.h"
#include "db/settings.h"
#include "ipc/session_control.h"
#include "lifecycle/commands.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/memory_credential_store.h"
#include "preferences/app_preferences_record.h"
#include "records/codec.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/fake_ai_server.h"
#include "support/speech.h"
#include "support/temp_database.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace parlune::ipc {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using platform::memory::Direction;

constexpr std::uint32_t kRate = 16000;
constexpr std::size_t kBlock = kRate / 100;  // 10 ms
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

// Where each segment's speech ends (a sample index) and the hang-over that
// closed it, as the session's segmenter will see the same audio.
struct SegmentEnd {
  std::size_t last_speech_sample = 0;
  std::uint32_t hangover_ms = 0;
};

std::vector<SegmentEnd> segment_ends(const std::vector<float>& audio) {
  auto vad = audio::load_silero_vad(audio::silero_model_bytes());
  if (!vad) return {};
  auto fsm = audio::speech_fsm_new();
  std::vector<SegmentEnd> ends;
  audio::AudioFrame frame;
  for (std::size_t offset = 0; offset + audio::kFrameSamples <= audio.size(); offset += audio::kFrameSamples) {
    std::copy_n(audio.begin() + static_cast<std::ptrdiff_t>(offset), audio::kFrameSamples, frame.begin());
    const auto p = audio::silero_vad_predict(*vad, frame);
    if (!p) return {};
    const std::uint32_t hangover = fsm.pause_history.hangover_ms;
    const auto event = audio::speech_fsm_step(fsm, frame, *p);
    if (event && std::holds_alternative<audio::SpeechSegment>(*event)) {
      const std::size_t closed_at = offset + audio::kFrameSamples;
      ends.push_back({closed_at - std::min<std::size_t>(closed_at, hangover * kRate / 1000), hangover});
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
  // The questions with 3 s of silence after each.
  std::vector<float> audio;
  for (const char* question : kQuestions) {
    const auto spoken = test::spoken_samples(question, kRate, 1);
    if (spoken.empty()) return state.SkipWithError("espeak-ng or sox failed");
    for (const auto sample : spoken) audio.push_back(static_cast<float>(sample) / 32768.0f);
    audio.insert(audio.end(), 3 * kRate, 0.0f);
  }
  const auto ends = segment_ends(audio);
  if (ends.size() != kCount) return state.SkipWithError("the segmenter did not cut one segment per question");

  for (auto _ : state) {
    test::TempDir folder;
    test::TempDatabase db;
    InstantFake ai;
    auto app = std::make_shared<testing::TestApp>();
    auto sessions = std::make_shared<app_session::AppSessionState>(app);
    auto store = std::make_shared<platform::MemoryCredentialStore>();
    (void)store->write(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi), "sk-bench");
    auto host = std::make_shared<platform::memory::MemoryAudioHost>();
    platform::memory::DeviceSpec speakers;
    speakers.name = "Speakers";
    speakers.direction = Direction::Output;
    speakers.config = {kRate, 1, platform::SampleFormat::F32};
    host->add_device(std::move(speakers));
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(sessions);
    app->states().add(std::make_shared<secrets::ProviderCredentials>(
        store, secrets::ProviderOrigins{ai.fake.openai_origin(), ai.fake.groq_origin()}));
    app->states().add(std::static_pointer_cast<platform::AudioHost>(host));
    app->set_app_data_folder(folder.path() / "data");
    lib::CommandRegistry commands;
    lifecycle::register_application_commands(commands);
    preferences::AppPreferences preferences;
    preferences.consentAccepted = true;
    (void)db::set_setting(db.repo(), "assistant_config", records::to_json_text(assistant::AssistantConfig{}));
    (void)db::set_setting(db.repo(), "app_preferences", records::to_json_text(preferences));

    const auto started = *testing::call_command(commands, *app, "start_session", {{"profileId", ""}}, "overlay");
    if (started.kind != platform::CommandAnswer::Kind::Json) return state.SkipWithError(started.body.c_str());
    while (host->open_streams(Direction::Output, "Speakers") == 0) std::this_thread::yield();

    // The device's part: one block every 10 ms, at wall-clock pace.
    std::vector<Clock::time_point> spoken_end(kCount);
    const auto begin = Clock::now();
    std::size_t next_end = 0;
    for (std::size_t offset = 0, block = 0; offset < audio.size(); offset += kBlock, ++block) {
      std::this_thread::sleep_until(begin + block * 10ms);
      const std::size_t end = std::min(offset + kBlock, audio.size());
      host->deliver(Direction::Output, "Speakers", std::vector<float>(audio.begin() + offset, audio.begin() + end));
      if (next_end < kCount && ends[next_end].last_speech_sample < end) spoken_end[next_end++] = Clock::now();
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
    std::vector<double> latency, overhead, to_request, to_final, to_taken, to_piece;
    for (std::size_t i = 0; i < kCount; ++i) {
      latency.push_back(ms(first_piece[i] - spoken_end[i]));
      overhead.push_back(latency.back() - ends[i].hangover_ms);
      to_request.push_back(ms(ai.stt_arrivals[i] - spoken_end[i]));
      to_final.push_back(ms(finals[i] - ai.stt_arrivals[i]));
      to_taken.push_back(ms(taken[i] - finals[i]));
      to_piece.push_back(ms(first_piece[i] - taken[i]));
      std::printf("question %zu: %.1f ms to the first piece (hang-over %u ms, overhead %.1f ms)\n", i + 1,
                  latency.back(), ends[i].hangover_ms, overhead.back());
    }
    state.counters["latency_ms"] = median(latency);
    state.counters["overhead_ms"] = median(overhead);
    state.counters["speech_end_to_stt_request_ms"] = median(to_request);
    state.counters["stt_request_to_final_ms"] = median(to_final);
    state.counters["final_to_taken_up_ms"] = median(to_taken);
    state.counters["taken_up_to_first_piece_ms"] = median(to_piece);
  }
}
BENCHMARK(BM_LiveSessionAnswerLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace parlune::ipc

BENCHMARK_MAIN();
