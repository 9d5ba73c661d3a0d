// tamsel --database DB --session ID --output FILE.recorded.csv: a stored session's latency report.
#include <iostream>

#include "tools/tamsel.h"

int main(int argc, char** argv) { return parlune::tools::run_tamsel(argc, argv, std::cout, std::cerr); }
