// quedra INSTALLER: the offline check of a release's setup program and signature.
#include <iostream>

#include "tools/quedra.h"

int main(int argc, char** argv) { return parlune::tools::run_quedra(argc, argv, std::cout, std::cerr); }
