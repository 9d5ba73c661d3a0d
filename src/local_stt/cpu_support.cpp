/*
 * Detects the processor features the local engine needs and caches the verdict; test builds can
 * put their own answer in front of it.
 */
#include "local_stt/cpu_support.h"

#include <atomic>

namespace parlune::local_stt {

namespace {

CpuFeatures detect_cpu_features() {
  // Fills the data the feature queries read, which matters if this runs before static constructors
  // have.
  __builtin_cpu_init();
  return CpuFeatures{__builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("fma") != 0,
                     __builtin_cpu_supports("f16c") != 0, __builtin_cpu_supports("bmi2") != 0};
}

#ifdef PARLUNE_TESTING
// 0: none; otherwise 1 + the overriding answer.
std::atomic<int> cpu_override{0};
#endif

}  // namespace

bool supports_local_engine(const CpuFeatures& features) {
  return features.avx2 && features.fma && features.f16c && features.bmi2;
}

bool check_local_engine_cpu() {
#ifdef PARLUNE_TESTING
  // Read before the cached answer, so an override works even after detection has run.
  if (const int forced = cpu_override.load(); forced != 0) return forced == 2;
#endif
  static const bool supported = supports_local_engine(detect_cpu_features());
  return supported;
}

#ifdef PARLUNE_TESTING
void override_cpu_features_for_testing(std::optional<CpuFeatures> features) {
  // Features without f16c store 1, which reads back as unsupported; nullopt stores 0 and brings
  // the detected answer back.
  cpu_override.store(features ? (supports_local_engine(*features) ? 2 : 1) : 0);
}
#endif

}  // namespace parlune::local_stt
