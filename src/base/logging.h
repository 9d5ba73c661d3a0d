// The process-wide log output: text lines on standard output, INFO and above,
// coloured unless NO_COLOR is set to a non-empty value.
#pragma once

#include <spdlog/common.h>

namespace parlune::base {

// `no_color` is the value of the NO_COLOR variable, or null when it is unset.
spdlog::color_mode log_color_mode(const char* no_color);

// Installs the output as the default logger, reading NO_COLOR from the environment.
void install_logger();

}  // namespace parlune::base
