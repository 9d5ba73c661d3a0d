#include "local_stt/cpu_support.h"

#include <gtest/gtest.h>

namespace parlune::local_stt {
namespace {

TEST(CpuSupport, NeedsAllFourFeatures) {
  EXPECT_TRUE(supports_local_engine({true, true, true, true}));
  EXPECT_FALSE(supports_local_engine({false, true, true, true}));
  EXPECT_FALSE(supports_local_engine({true, false, true, true}));
  EXPECT_FALSE(supports_local_engine({true, true, false, true}));
  // AVX2, FMA and F16C without BMI2 would crash inside the engine.
  EXPECT_FALSE(supports_local_engine({true, true, true, false}));
}

}  // namespace
}  // namespace parlune::local_stt
