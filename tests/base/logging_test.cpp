/*
 * Checks how the value of NO_COLOR picks the colour mode, and what the default logger prints to
 * standard output once installed.
 */
#include "base/logging.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

namespace parlune::base {
namespace {

TEST(Logging, ColourUnlessNoColorIsSetNonEmpty) {
  EXPECT_EQ(log_color_mode(nullptr), spdlog::color_mode::always);
  EXPECT_EQ(log_color_mode(""), spdlog::color_mode::always);
  EXPECT_EQ(log_color_mode("1"), spdlog::color_mode::never);
  // The value itself does not matter: "0" turns colour off just as "1" does.
  EXPECT_EQ(log_color_mode("0"), spdlog::color_mode::never);
}

TEST(Logging, WritesInfoAndAboveToStandardOutput) {
  for (const char* no_color : {"1", static_cast<const char*>(nullptr)}) {
    no_color ? ::setenv("NO_COLOR", no_color, 1) : ::unsetenv("NO_COLOR");
    // Installed after the variable is set, so each round logs under its own setting.
    install_logger();
    ::testing::internal::CaptureStdout();
    spdlog::debug("hidden detail");
    spdlog::info("Windows build 19045");
    spdlog::warn("Shutdown cleanup deadline reached");
    // Flushed before the capture ends, or buffered lines could be missing from it.
    spdlog::default_logger()->flush();
    const auto out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(out.find("hidden detail"), std::string::npos);
    EXPECT_NE(out.find("Windows build 19045\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Shutdown cleanup deadline reached\n"), std::string::npos) << out;
    // The escape byte opens a terminal colour sequence.
    EXPECT_EQ(out.find('\x1b') != std::string::npos, no_color == nullptr) << out;
  }
  ::unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace parlune::base
