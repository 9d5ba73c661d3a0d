// brivon --synthetic: the retrieval's recall on its built-in fixture, as JSON.
#include <iostream>

#include "tools/brivon.h"

int main(int argc, char** argv) { return parlune::tools::run_brivon(argc, argv, std::cout, std::cerr); }
