// The community paths' costs: a 1,000,000-byte ticket list through the record
// codec beside the strict JSON reader alone on the same bytes (goal: at most
// 1.5 times), one transcript-log call of a session that fills 1,000 entries
// and 60,000 bytes with revisions (goal: at most 1 µs), and the full share
// body (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "account/community/share_plan.h"
#include "account/support/support_ticket_record.h"
#include "json/strict.h"
#include "records/codec.h"

namespace {

using namespace parlune;

std::string ticket_list(std::size_t bytes) {
  std::string list = "[";
  for (int i = 0; list.size() < bytes - 400; ++i) {
    if (i > 0) list += ",";
    list +=
        R"({"id":"0c9d8e7f-)" + std::to_string(1000 + i % 9000) + R"(-4a5b-8c6d-7e8f9a0b1c2d","number":"CS-)" +
        std::to_string(i) +
        R"(","subject":"Overlay tidak muncul setelah sesi dimulai","category":"app","status":"waiting",)"
        R"("contact":"rina@example.com","createdAt":"2026-12-27T09:30:10.000Z","updatedAt":"2026-12-27T09:30:10.000Z",)"
        R"("queuePosition":3,"unread":1,"revision":2})";
  }
  list += "]";
  list.append(bytes - list.size(), ' ');
  return list;
}

const std::string& megabyte_list() {
  static const std::string list = ticket_list(1000000);
  return list;
}

void BM_TicketListCodec(benchmark::State& state) {
  for (auto _ : state) {
    auto tickets = records::from_json_text<std::vector<account::SupportTicket>>(megabyte_list());
    if (!tickets) state.SkipWithError("the list did not decode");
    benchmark::DoNotOptimize(tickets);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabyte_list().size()));
}
BENCHMARK(BM_TicketListCodec)->Unit(benchmark::kMillisecond);

void BM_TicketListStrictReaderAlone(benchmark::State& state) {
  for (auto _ : state) {
    auto value = json::parse_strict(megabyte_list());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabyte_list().size()));
}
BENCHMARK(BM_TicketListStrictReaderAlone)->Unit(benchmark::kMillisecond);

// A session's worth of calls: 500 turns, each the other party's line written
// twice (a revision) and the user's answer, to about 60,000 bytes in 1,000 entries.
void BM_LogTranscriptPerCall(benchmark::State& state) {
  const std::string question(30, 'q');
  const std::string revised(40, 'r');
  const std::string answer(19, 'a');
  std::int64_t calls = 0;
  for (auto _ : state) {
    session::TranscriptLog log;
    for (std::uint32_t turn = 0; turn < 500; ++turn) {
      log.log_transcript(turn, false, question);
      log.log_transcript(turn, false, revised);
      log.log_transcript(turn, true, answer);
    }
    calls += 1500;
    if (log.overflowed() || log.entries().size() != 1000) state.SkipWithError("the log did not fill as planned");
    benchmark::DoNotOptimize(log);
  }
  state.counters["per_call"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogTranscriptPerCall)->Unit(benchmark::kMicrosecond);

void BM_ShareBody(benchmark::State& state) {
  account::SharePlan plan{.userId = "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b",
                          .consentEpoch = "2026-12-27T09:00:11.000Z",
                          .sessionId = "1b2c3d4e-5f60-4a1d-9c0a-5a1d3c2e7b8f",
                          .sessionAt = "2026-12-27T09:00:12.345Z",
                          .company = "Acme",
                          .position = "Data Analyst",
                          .stage = "HR",
                          .language = "Indonesian",
                          .profileId = std::nullopt,
                          .account = nullptr};
  for (std::uint32_t turn = 0; turn < 500; ++turn) {
    plan.transcript.log_transcript(turn, false, std::string(40, 'q'));
    plan.transcript.log_transcript(turn, true, std::string(19, 'a'));
  }
  for (auto _ : state) {
    auto body = account::share_body(plan).dump();
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_ShareBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
