// The include-rule check: check_includes <source root> <rules file>. Prints
// each include that breaks a rule and exits 1 if there is one.
#include <cstdio>

#include "layering/include_rules.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: check_includes <source root> <rules file>\n", stderr);
    return 2;
  }
  const auto result = parlune::layering::check_includes(argv[1], argv[2]);
  if (!result.error.empty()) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 2;
  }
  for (const auto& offence : result.offences) std::printf("%s\n", describe(offence).c_str());
  return result.offences.empty() ? 0 : 1;
}
