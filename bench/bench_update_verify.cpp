// The update verification against the bare hashing it cannot avoid: minisign
// signatures made by the CLI with a key made at start, the verifier beside a
// bare BLAKE2b-512 of the same bytes, and the whole file check beside a bare
// SHA-256 plus BLAKE2b-512. Medians of each, side by side.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/sha256.h"
#include "support/file_bytes.h"
#include "support/release_signing.h"
#include "support/temp_dir.h"
#include "updates/minisign.h"
#include "updates/update_install.h"
#include "updates/updater.h"

namespace {

using namespace parlune;
using Clock = std::chrono::steady_clock;

// Times the update checks against bare hashing of the same bytes. Each benchmark signs one buffer,
// kept in a static so that signing stays out of the timings, then runs the checked work and the
// bare work in turn within each iteration. elapsed_ms gives one sample per call, and report
// reduces the two sample lists to counters through median_ms. A refused signature or file aborts
// the process, so a refusal never counts as a quick run. The lists must not be empty: with 15
// samples the median is the one at index 7 in sorted order.
double median_ms(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

template <typename F>
double elapsed_ms(F&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A null key of length 0 makes the hash unkeyed. BLAKE2b mixes the digest length into its starting
// state, so the init and final calls take the same size, 64 bytes. DoNotOptimize keeps the unused
// digest from being optimised away.
void bare_blake2b(const std::string& bytes) {
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  crypto_generichash_final(&state, digest.data(), digest.size());
  benchmark::DoNotOptimize(digest);
}

// A buffer of random bytes and its signature by a pair made for this run.
struct Signed {
  test::TempDir folder;
  test::KeyPair keys;
  std::string bytes;
  std::string key_text;
  std::string signature_text;

  // The order matters: the key pair must exist before sign_file can use its secret file, and the
  // file must hold the bytes before it is signed. The same bytes stay in memory, so the timed work
  // reads nothing from disk through this struct.
  Signed(std::size_t size, bool legacy, std::string comment = "timestamp:1") {
    keys = test::make_key_pair(folder.path());
    bytes = test::random_bytes(size);
    const auto file = folder.path() / "Parlune_9.0.0_x64-setup.exe";
    test::write_file(file, bytes);
    signature_text =
        test::sign_file(file, {.trusted_comment = comment, .legacy = legacy, .secret_key = keys.secret_file});
    key_text = test::read_file(keys.public_file);
  }
};

// Both texts are parsed again on every call, so parsing is part of the measured time. The
// short-circuiting condition reaches the dereferences only once both have parsed.
void verify(const Signed& release) {
  const auto key = updates::minisign::read_public_key(release.key_text);
  const auto signature = updates::minisign::read_signature(release.signature_text);
  if (!key || !signature || !updates::minisign::verify(*key, *signature, release.bytes)) std::abort();
}

void report(benchmark::State& state, const std::vector<double>& measured, const std::vector<double>& bare) {
  state.counters["median_ms"] = median_ms(measured);
  state.counters["bare_median_ms"] = median_ms(bare);
  // This is the ratio of the two medians, not the median of per-run ratios: 55 ms over 50 ms gives
  // 1.1.
  state.counters["vs_bare"] = median_ms(measured) / median_ms(bare);
}

void BM_VerifyPrehashed100MB(benchmark::State& state) {
  static const Signed release(100 * 1000 * 1000, false);
  std::vector<double> measured, bare;
  for (auto _ : state) {
    measured.push_back(elapsed_ms([&] { verify(release); }));
    bare.push_back(elapsed_ms([&] { bare_blake2b(release.bytes); }));
  }
  report(state, measured, bare);  // goal: vs_bare at most 1.1
}
BENCHMARK(BM_VerifyPrehashed100MB)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_CheckUpdateFile25MiB(benchmark::State& state) {
  // The size is 25 * 1024 * 1024 bytes, while the 100 MB cases count in decimal. The trusted
  // comment is built from the same version that the offer below carries.
  static const Signed release(26214400, false, test::release_comment("Parlune_9.0.0_x64-setup.exe", "9.0.0"));
  auto updater = std::make_shared<updates::Updater>();
  updater->current_version = "0.2.51";
  updater->key = *updates::minisign::read_public_key(release.key_text);
  updates::Release offered;
  offered.version = "9.0.0";
  // The offer carries the whole signature text in base64, unlike verify(), which takes the text as
  // it is.
  offered.signature = test::base64(release.signature_text);
  offered.updater = updater;
  base::Sha256 digest;
  digest.update(release.bytes);
  // The expected digest is made before the loop, so its cost falls in neither sample.
  const auto sha256 = digest.hex_digest();
  std::vector<double> measured, bare;
  for (auto _ : state) {
    measured.push_back(elapsed_ms([&] {
      if (!updates::check_update_file(offered, release.bytes, sha256)) std::abort();
    }));
    // Two separate passes over the buffer, one for each hash, with the hex conversion counted in.
    bare.push_back(elapsed_ms([&] {
      base::Sha256 plain;
      plain.update(release.bytes);
      benchmark::DoNotOptimize(plain.hex_digest());
      bare_blake2b(release.bytes);
    }));
  }
  report(state, measured, bare);  // goal: vs_bare at most 1.1
}
BENCHMARK(BM_CheckUpdateFile25MiB)->Iterations(25)->Unit(benchmark::kMillisecond);

// The legacy signature hashes the bytes with SHA-512 inside Ed25519: reported only.
void BM_VerifyLegacy100MB(benchmark::State& state) {
  static const Signed release(100 * 1000 * 1000, true);
  std::vector<double> measured, bare;
  for (auto _ : state) {
    measured.push_back(elapsed_ms([&] { verify(release); }));
    // One SHA-512 pass without the curve arithmetic, so the ratio includes what the signature
    // check costs beyond hashing.
    bare.push_back(elapsed_ms([&] {
      std::array<unsigned char, crypto_hash_sha512_BYTES> digest{};
      crypto_hash_sha512(digest.data(), reinterpret_cast<const unsigned char*>(release.bytes.data()),
                         release.bytes.size());
      benchmark::DoNotOptimize(digest);
    }));
  }
  report(state, measured, bare);
}
BENCHMARK(BM_VerifyLegacy100MB)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
