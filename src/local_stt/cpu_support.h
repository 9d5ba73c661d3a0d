// Whether this processor can run the local Whisper engine: the portable ggml
// build uses AVX2, FMA, F16C and BMI2 and would crash on a CPU without one.
#pragma once

#include <optional>

namespace parlune::local_stt {

struct CpuFeatures {
  bool avx2 = false;
  bool fma = false;
  bool f16c = false;
  bool bmi2 = false;
};

bool supports_local_engine(const CpuFeatures& features);

// This processor's answer, detected once per process.
bool check_local_engine_cpu();

#ifdef PARLUNE_TESTING
// Stands in for the detected features until reset with nothing.
void override_cpu_features_for_testing(std::optional<CpuFeatures> features);
#endif

}  // namespace parlune::local_stt
