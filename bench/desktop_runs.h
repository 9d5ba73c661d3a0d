// What the desktop benchmarks that time windows themselves share: how many
// runs of each case they make, and the median they report.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace parlune::bench {

// The program's one argument, if any, is the number of runs of each case.
inline int run_count(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The median of one figure over the runs (the upper middle of an even count).
template <typename Run>
double median_of(const std::vector<Run>& runs, double Run::*field) {
  std::vector<double> values;
  for (const auto& run : runs) values.push_back(run.*field);
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace parlune::bench
