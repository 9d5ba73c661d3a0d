// What one run of a console tool's run function gave: its exit code and the
// text of its two streams, compared whole.
#pragma once

#include <ostream>
#include <string>

namespace parlune::tools {

struct Outcome {
  int code;
  std::string out;
  std::string err;

  bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& run, std::ostream* os) {
  *os << run.code << " out=" << run.out << " err=" << run.err;
}

}  // namespace parlune::tools
