// Retrieval over a profile's reference documents: the p50 of one query against
// a bare baseline (one tokenising pass over every document), and the live
// answer path over three full-size selected documents.
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "knowledge/query_terms.h"
#include "knowledge/retrieval.h"

namespace {

using namespace parlune;
using Clock = std::chrono::steady_clock;

// Business words in both languages, with inflections, digits and punctuation
// as real reference documents have them.
const std::vector<std::string> kWords = {
    "billing",  "payments",     "invoice",    "invoices",    "ledger",       "reconciliation", "migration",
    "migrated", "latency",      "throughput", "customer",    "customers",    "onboarding",     "retention",
    "kafka",    "postgresql",   "kubernetes", "deploy",      "deployment",   "rollback",       "incident",
    "on-call",  "SLA",          "99.95%",     "Q3",          "2024",         "revenue",        "pipeline",
    "forecast", "pelanggan",    "penagihan",  "pembayaran",  "laporan",      "keuangan",       "proyek",
    "tim",      "pengembangan", "peluncuran", "kinerja",     "meningkatkan", "menurunkan",     "biaya",
    "waktu",    "respons",      "sistem",     "layanan",     "data",         "analisis",       "the",
    "and",      "of",           "to",         "in",          "for",          "with",           "yang",
    "dan",      "di",           "untuk",      "dengan",      "pada",         "dari",           "team",
    "project",  "product",      "roadmap",    "stakeholder", "architecture", "service",        "services",
    "API",      "v2",           "security",   "audit",       "compliance",   "ISO-27001",      "GDPR",
    "fraud",    "risk",         "model",      "dashboard",   "metrics",
};

// Draws words and separators until the text reaches `chars`, then cuts it to exactly that length,
// which may split the last word. Each call advances the shared generator, so the order of calls
// decides the texts.
std::string text_of(std::mt19937& random, std::size_t chars) {
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::uniform_int_distribution<int> mark(0, 11);
  std::string text;
  while (text.size() < chars) {
    text += kWords[pick(random)];
    // Of the twelve equally likely marks, 0 ends a sentence, 1 puts a comma and a line break, 2
    // starts a new paragraph, and the other nine give a plain space.
    const int m = mark(random);
    text += m == 0 ? ". " : m == 1 ? ",\n" : m == 2 ? "\n\n" : " ";
  }
  text.resize(chars);
  return text;
}

// The same seed gives the same documents on each run of one build, which keeps results comparable.
// Both length limits are inclusive, so equal limits give documents of exactly that size.
std::vector<knowledge::KnowledgeDocument> documents(std::size_t count, std::size_t min_chars, std::size_t max_chars,
                                                    unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> size(min_chars, max_chars);
  std::vector<knowledge::KnowledgeDocument> out;
  for (std::size_t i = 0; i < count; ++i) {
    knowledge::KnowledgeDocument d;
    d.id = "doc-" + std::to_string(i);
    d.profileId = "p1";
    d.title = text_of(random, 40);
    d.content = text_of(random, size(random));
    out.push_back(std::move(d));
  }
  return out;
}

// The question mark is added after the cut, so a query is 31 to 161 characters long.
std::vector<std::string> queries(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> length(30, 160);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(text_of(random, length(random)) + "?");
  return out;
}

// Takes a copy because nth_element reorders it. With an even count this is the upper of the two
// middle values: for 200 samples, index 100, the 101st smallest. There must be at least one
// sample.
double p50_us(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

template <typename F>
double elapsed_us(F&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Ranking and baseline are timed one after the other in the same iteration, so a slow spell of the
// machine tends to touch both. The benchmark's own time is the sum of the two; the counters hold
// the separate figures.
void BM_RetrievalAgainstTokenisingBaseline(benchmark::State& state) {
  const auto docs = documents(100, 2000, 24000, 11);
  const auto asked = queries(200, 12);
  std::vector<double> ranked;
  std::vector<double> baseline;
  std::size_t next = 0;
  for (auto _ : state) {
    // The index wraps round, so any iteration count works; the 200 set below ask each query once.
    const auto& query = asked[next++ % asked.size()];
    ranked.push_back(elapsed_us([&] { benchmark::DoNotOptimize(knowledge::retrieve_passages(docs, query)); }));
    baseline.push_back(elapsed_us([&] {
      for (const auto& d : docs) benchmark::DoNotOptimize(knowledge::query_terms(d.content));
    }));
  }
  state.counters["p50_us"] = p50_us(ranked);
  state.counters["baseline_p50_us"] = p50_us(baseline);
  // A ratio of medians, not a median of ratios: 6,000 us against 5,000 us gives 1.2.
  state.counters["vs_baseline"] = p50_us(ranked) / p50_us(baseline);  // goal: at most 1.5
}
BENCHMARK(BM_RetrievalAgainstTokenisingBaseline)->Iterations(200)->Unit(benchmark::kMillisecond);

// What the answer generation pays per question: three selected documents of 24,000 characters.
void BM_LiveAnswerPath(benchmark::State& state) {
  // Equal limits make all three documents exactly 24,000 characters long.
  const auto docs = documents(3, 24000, 24000, 21);
  const auto asked = queries(200, 22);
  std::vector<double> ranked;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& query = asked[next++ % asked.size()];
    ranked.push_back(elapsed_us([&] { benchmark::DoNotOptimize(knowledge::retrieve_passages(docs, query)); }));
  }
  // The samples are in microseconds, so a median of 2,500 is reported as 2.5.
  state.counters["p50_ms"] = p50_us(ranked) / 1000;  // goal: at most 3
}
// With 200 queries, 400 iterations ask each one twice.
BENCHMARK(BM_LiveAnswerPath)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
