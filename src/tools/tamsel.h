// tamsel: the latencies one stored session recorded (speech-to-text times and
// times to the first answer token), read from the program's database without
// changing it, written to a new CSV file with a percentile summary.
#pragma once

#include <ostream>

namespace parlune::tools {

// The exit code.
int run_tamsel(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace parlune::tools
