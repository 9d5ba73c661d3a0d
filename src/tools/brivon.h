// brivon --synthetic: the passage retrieval run on a small built-in set of
// documents and queries with known answers, its recall printed as JSON.
#pragma once

#include <ostream>
#include <string>

#include "knowledge/retrieval_evaluation_record.h"

namespace parlune::tools {

// The exit code.
int run_brivon(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The report's JSON text (pretty, no final line break).
std::string retrieval_report(const knowledge::RetrievalEvaluation& evaluation);

}  // namespace parlune::tools
