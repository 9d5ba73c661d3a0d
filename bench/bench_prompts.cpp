// Cost of building the two prompts of the largest answer request, and of the
// orchestrator's handling of one command; both should stay in microseconds,
// far below the network's share of an answer.
#include <string>

#include <benchmark/benchmark.h>

#include "ai/prompt/question_prompt.h"
#include "ai/prompt/system_prompt.h"
#include "session/orchestrator/answer_orchestrator.h"

namespace {

using namespace parlune;

// Joins `count` copies with single spaces and no space at either end, so words(3, "note") gives
// "note note note", 14 characters. A count of 0 gives an empty string.
std::string words(std::size_t count, std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += word;
  }
  return out;
}

// Profile at its token limits, a plan with company research, three passages,
// six earlier exchanges, a full memory and translations.
ai::AnswerPromptContext largest_context(assistant::AssistantMode mode) {
  ai::AnswerPromptContext context;
  context.config.mode = mode;
  context.config.translations = true;
  context.candidate_name = "Dewi Lestari";
  context.job_title = "Senior Backend Engineer";
  context.resume = words(1100, "billing&payments");
  context.job_description = words(600, "<requirement>");
  context.notes = words(2600, "note");
  context.custom_instructions = words(370, "warm");
  context.plan_context = "Interview stage: onsite\n" + words(900, "research");
  context.reference_documents = "[";
  // The JSON array is put together by hand: a comma goes before each object but the first, and the
  // citations run D1, D2, D3. The excerpt goes in unescaped, which holds only while its word has
  // no quote or backslash.
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) context.reference_documents += ',';
    context.reference_documents += R"({"citation":"D)" + std::to_string(i) +
                                   R"(","documentId":"doc","title":"Runbook","excerpt":")" + words(300, "step") +
                                   R"(","paragraph":3})";
  }
  context.reference_documents += "]";
  context.translation_language = "Indonesian";
  context.answer_language = "English";
  for (int i = 0; i < 6; ++i) context.history.push_back({words(20, "question?"), words(60, "answer")});
  // Odd turns come from Loopback and even ones from Mic, so the twelve turns alternate, six from
  // each side.
  for (std::uint32_t turn = 1; turn <= 12; ++turn) {
    session::push_memory_turn(context.memory, turn, turn % 2 ? audio::CaptureKind::Loopback : audio::CaptureKind::Mic,
                              words(200, "spoken"));
  }
  return context;
}

void BM_LargestAnswerPrompts(benchmark::State& state, assistant::AssistantMode mode) {
  // Built once before the loop, so the timing covers only the two builders and the freeing of
  // their strings.
  const ai::AnswerPromptContext context = largest_context(mode);
  const std::string question = "Tell me about the hardest migration you led & what you learned?";
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string system = ai::build_answer_system_prompt(context);
    std::string user = ai::build_question_prompt(context, question);
    // The context and question never change, so the size kept from the last iteration stands for
    // all of them.
    bytes = system.size() + user.size();
    benchmark::DoNotOptimize(system);
    benchmark::DoNotOptimize(user);
  }
  state.counters["prompt_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_LargestAnswerPrompts, interview, assistant::AssistantMode::interview)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LargestAnswerPrompts, sales, assistant::AssistantMode::sales)->Unit(benchmark::kMicrosecond);

// One answered question: its voice activity, the transcript, twenty streamed
// deltas and the completion, with the generation task draining as it goes.
void BM_OrchestratorPerCommand(benchmark::State& state) {
  using Cmd = session::SessionCommand;
  auto [generation, generation_inbox] = session::generation_command_channel();
  session::AnswerOrchestrator orchestrator(session::OrchestratorSetup{generation, assistant::AssistantConfig{}, true,
                                                                      rt::CancellationToken{}, rt::steady_clock()});
  // Start runs once, outside the timing; every iteration then adds another question to the same
  // running session.
  orchestrator.orchestrator_run(Cmd::Start{});
  std::int64_t commands = 0;
  for (auto _ : state) {
    orchestrator.orchestrator_run(Cmd::SpeechStarted{audio::CaptureKind::Loopback});
    orchestrator.orchestrator_run(Cmd::FinalTranscript{"Why did you choose Postgres over MySQL?", "API utama",
                                                       std::chrono::steady_clock::now(), 300,
                                                       audio::CaptureKind::Loopback});
    // Read after the final transcript and before the completion, while the request is in flight;
    // without one, the dereference would be invalid. The id is copied because the deltas and the
    // completion below must carry it.
    const std::string id = *orchestrator.in_flight_request();
    for (int delta = 0; delta < 20; ++delta) orchestrator.orchestrator_run(Cmd::AnswerDelta{id, "token "});
    orchestrator.orchestrator_run(Cmd::AnswerCompleted{id});
    // One SpeechStarted, one FinalTranscript, 20 deltas and one AnswerCompleted make 23 commands,
    // so the reported rate is per command, not per question.
    commands += 23;
    // Empties the channel in each iteration, so that generation commands do not pile up over a
    // long run. The draining is inside the timed loop and counts towards the result.
    while (generation_inbox.try_recv()) {
    }
  }
  state.SetItemsProcessed(commands);
}
BENCHMARK(BM_OrchestratorPerCommand);

}  // namespace

BENCHMARK_MAIN();
