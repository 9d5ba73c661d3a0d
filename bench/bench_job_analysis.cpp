// Cost of building a job-analysis snapshot near its limits and taking its
// fingerprint, against a bare SHA-256 of the same snapshot text: the goal is
// at most twice the digest alone.
#include <string>

#include <benchmark/benchmark.h>

#include "base/sha256.h"
#include "job_analysis/fingerprint.h"
#include "job_analysis/snapshot.h"

namespace {

using namespace parlune;

// Paragraphs of mixed text: CR LF breaks, runs of spaces, é and em dashes.
std::string paragraphs(std::size_t count, std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += "\r\n\r\n";
    out += "Caf\xC3\xA9  ";
    out += word;
    out += " \xE2\x80\x94 shipped   ";
    for (int w = 0; w < 8; ++w) {
      out += word;
      out += w % 3 == 0 ? "  " : " ";
    }
    out += "d\xC3\xA9ploy\xC3\xA9.";
  }
  return out;
}

// About 14,000 characters in 120 paragraphs; the JSON just under 15,500 UTF-16 units.
job_analysis::AnalysisSource near_limit_source() {
  job_analysis::AnalysisSource source;
  source.plan_id = "6f1c2a3b-8d4e-4f5a-9b6c-7d8e9f0a1b2c";
  source.profile_id = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  source.profile_name = "Dewi  Lestari";
  source.position = "Senior   Backend Engineer";
  source.stage = "Onsite";
  source.resume_text = paragraphs(60, "services");
  source.notes = paragraphs(20, "teamwork");
  source.vacancy = paragraphs(40, "payments");
  return source;
}

void BM_SnapshotAndFingerprint(benchmark::State& state) {
  const auto source = near_limit_source();
  for (auto _ : state) {
    auto built = job_analysis::build_analysis_snapshot(source, "en-US");
    benchmark::DoNotOptimize(job_analysis::analysis_fingerprint(built->json));
  }
  state.counters["json_bytes"] =
      static_cast<double>(job_analysis::build_analysis_snapshot(source, "en-US")->json.size());
}
BENCHMARK(BM_SnapshotAndFingerprint);

// The snapshot alone, to tell its share from the digest's.
void BM_SnapshotOnly(benchmark::State& state) {
  const auto source = near_limit_source();
  for (auto _ : state) {
    auto built = job_analysis::build_analysis_snapshot(source, "en-US");
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_SnapshotOnly);

void BM_DigestOfTheSnapshotText(benchmark::State& state) {
  const std::string json = job_analysis::build_analysis_snapshot(near_limit_source(), "en-US")->json;
  for (auto _ : state) {
    base::Sha256 digest;
    digest.update(json);
    benchmark::DoNotOptimize(digest.hex_digest());
  }
}
BENCHMARK(BM_DigestOfTheSnapshotText);

}  // namespace

BENCHMARK_MAIN();
