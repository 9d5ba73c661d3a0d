// Reads the layer rules of the source tree and finds every quoted include that
// reaches a layer its file may not stand on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace parlune::layering {

// One include a rule forbids, with the words the check prints for it.
struct Offence {
  std::string file;  // relative to the source root
  int line = 0;
  std::string include;
  std::string rule;
};

// The rules file's own faults (an unknown layer, a line that is no rule) come
// back as an error text instead; a rules file that cannot be read is one too.
struct CheckResult {
  std::vector<Offence> offences;
  std::string error;
};

CheckResult check_includes(const std::filesystem::path& source_root, const std::filesystem::path& rules_file);

// "file:line: includes "x": rule", one offence a line.
std::string describe(const Offence& offence);

}  // namespace parlune::layering
