// The program's memory over a one-hour meeting: one live session in process,
// fed an hour of espeak-ng questions (one every few seconds, silence between)
// through the in-memory audio host, with the real voice model, transcripts
// saved to a real SQLite file and a loopback fake of the AI services that
// answers every request at once. The audio goes in at a speed-up (default 6,
// PARLUNE_BENCH_MEETING_SPEED=1 for real time), so the hour takes ten minutes;
// the session's own work per question is the same at any pace.
// Every five meeting minutes it samples the resident set size and the heap in
// use; the events and requests the fixtures record are dropped as they go, so
// only the program's own memory is measured.
// Goal: no growth from the first sample (five minutes in, warm) to the last.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

constexpr std::uint32_t kRate = 16000;
constexpr std::size_t kBlock = kRate / 100;  // 10 ms
constexpr std::size_t kMeetingBlocks = 60 * 60 * 100;
constexpr std::size_t kSampleEveryBlocks = 5 * 60 * 100;
const char* const kQuestions[] = {
    "Tell me about your last project?",         "Why do you want to work here?",
    "What was the hardest bug you fixed?",      "How do you handle a disagreement with a colleague?",
    "Where do you see yourself in five years?", "What is your greatest strength?",
};

double speed_up() {
  const char* text = std::getenv("PARLUNE_BENCH_MEETING_SPEED");
  const double speed = text == nullptr ? 6.0 : std::atof(text);
  return speed >= 1.0 ? speed : 1.0;
}

double resident_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

double heap_in_use_mib() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Every request is answered at once, a transcript cycling through the questions.
class InstantFake {
 public:
  InstantFake() {
    fake.otherwise([this](const test::PeerRequest& request, httplib::Response& response) {
      if (request.path == test::kOpenAiTranscriptions) {
        const auto index = transcriptions.fetch_add(1) % std::size(kQuestions);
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
  std::atomic<std::size_t> transcriptions = 0;
};

void BM_OneHourMeetingMemory(benchmark::State& state) {
  // One round of the questions, 3 s of silence after each; the hour repeats it.
  std::vector<float> round;
  std::vector<std::size_t> question_ends;
  for (const char* question : kQuestions) {
    const auto spoken = test::spoken_samples(question, kRate, 1);
    if (spoken.empty()) return state.SkipWithError("espeak-ng or sox failed");
    for (const auto sample : spoken) round.push_back(static_cast<float>(sample) / 32768.0f);
    question_ends.push_back(round.size());
    round.insert(round.end(), 3 * kRate, 0.0f);
  }
  // The questions asked in the hour (the last one's silence may be cut short).
  const std::size_t meeting_samples = kMeetingBlocks * kBlock;
  std::size_t questions = meeting_samples / round.size() * std::size(kQuestions);
  for (const auto end : question_ends) questions += end <= meeting_samples % round.size() ? 1 : 0;
  const double speed = speed_up();

  for (auto _ : state) {
    InstantFake ai;
    bench::LiveSessionRig rig(ai.fake, kRate, 1);
    auto& [folder, db, app, sessions, host, commands] = rig;

    std::atomic<std::size_t> finals = 0, answers = 0;
    app->on_emit([&](const testing::TestApp::Event& event) {
      if (event.name != "copilot-event") return;
      const auto& type = event.payload["type"];
      if (type == "transcriptFinal") ++finals;
      if (type == "generationCompleted") ++answers;
    });

    const auto started = *testing::call_command(commands, *app, "start_session", {{"profileId", ""}}, "overlay");
    if (started.kind != platform::CommandAnswer::Kind::Json) return state.SkipWithError(started.body.c_str());
    while (host->open_streams(Direction::Output, "Speakers") == 0) std::this_thread::yield();

    std::vector<double> resident, heap;
    const auto block_time = std::chrono::duration_cast<Clock::duration>(10ms / speed);
    const auto begin = Clock::now();
    for (std::size_t block = 0; block < kMeetingBlocks; ++block) {
      std::this_thread::sleep_until(begin + block * block_time);
      const std::size_t offset = (block * kBlock) % round.size();
      const std::size_t end = std::min(offset + kBlock, round.size());
      host->deliver(Direction::Output, "Speakers", std::vector<float>(round.begin() + offset, round.begin() + end));
      if ((block + 1) % kSampleEveryBlocks == 0) {
        app->forget_events();
        ai.fake.peer().forget_requests();
        malloc_trim(0);
        resident.push_back(resident_mib());
        heap.push_back(heap_in_use_mib());
        std::printf("minute %2zu: %zu transcripts, %zu answers, resident %.1f MiB, heap in use %.1f MiB\n",
                    (block + 1) / 6000, finals.load(), answers.load(), resident.back(), heap.back());
        std::fflush(stdout);
      }
    }
    const double wall_s = std::chrono::duration<double>(Clock::now() - begin).count();
    (void)stop_session(*sessions, db.repo());
    // A session that fell behind the speed-up measures its backlog, not its memory.
    if (finals.load() + 2 < questions || answers.load() + 2 < questions) {
      return state.SkipWithError(("the session fell behind: " + std::to_string(finals.load()) + " transcripts and " +
                                  std::to_string(answers.load()) + " answers for " + std::to_string(questions) +
                                  " questions; run at a lower PARLUNE_BENCH_MEETING_SPEED")
                                     .c_str());
    }

    state.counters["speed_up"] = speed;
    state.counters["wall_s"] = wall_s;
    state.counters["questions"] = static_cast<double>(questions);
    state.counters["transcripts"] = static_cast<double>(finals.load());
    state.counters["answers"] = static_cast<double>(answers.load());
    state.counters["resident_min5_mib"] = resident.front();
    state.counters["resident_min60_mib"] = resident.back();
    state.counters["resident_growth_mib"] = resident.back() - resident.front();
    state.counters["heap_min5_mib"] = heap.front();
    state.counters["heap_min60_mib"] = heap.back();
    state.counters["heap_growth_mib"] = heap.back() - heap.front();
  }
}
BENCHMARK(BM_OneHourMeetingMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace parlune::ipc

BENCHMARK_MAIN();
