/*
 * Runs a fixed set of documents and queries through the retrieval evaluation and prints the scores
 * as JSON. The command line is checked first, then the fixture text is decoded into records,
 * evaluated and turned into the report. A run refused at either of the first two steps writes one
 * line to the error stream, nothing to the output stream, and ends with 1.
 */
#include "tools/brivon.h"

#include <string_view>

#include "json/pretty.h"
#include "json/writer.h"
#include "records/codec.h"
#include "tools/tool_texts.h"

namespace parlune::tools {
namespace {

// Parsed at every run, so the program checks the text it carries.
constexpr std::string_view kFixture = R"({
  "documents": [
    {"id": "refund-policy", "title": "Customer policy",
     "content": "Refund requests require manager approval. The price is documented on the invoice. Never promise an unauthorized discount."},
    {"id": "engineering-project", "title": "Engineering project",
     "content": "The Quasar project uses Rust, PostgreSQL and Kubernetes. The team reduced deployment delays through validation and automated checks."},
    {"id": "client-delivery", "title": "Client delivery",
     "content": "Deadline changes need client approval. Payment follows the agreed scope. Revisions beyond the agreed allowance must be discussed."}
  ],
  "queries": [
    {"id": "refund-en", "query": "Who approves refunds?", "relevant": ["refund-policy"]},
    {"id": "refund-id", "query": "pengembalian harga", "relevant": ["refund-policy"]},
    {"id": "technical", "query": "Quasar Rust Kubernetes", "relevant": ["engineering-project"]},
    {"id": "project-id", "query": "proyek tim", "relevant": ["engineering-project"]},
    {"id": "deadline-id", "query": "tenggat pembayaran revisi", "relevant": ["client-delivery"]},
    {"id": "deadline-en", "query": "deadline payment revisions", "relevant": ["client-delivery"]},
    {"id": "none", "query": "astronomy telescope nebula", "relevant": []},
    {"id": "stopwords", "query": "the and yang dan", "relevant": []}
  ]
})";

// Writes the text as a JSON string, so the usage message stands between quotes in its error line.
std::string quoted(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

}  // namespace

// Copies the evaluation's figures and computes none itself. The algorithm, limitation and scope
// entries are fixed text, the same whatever the evaluation found.
std::string retrieval_report(const knowledge::RetrievalEvaluation& evaluation) {
  // The ordered type keeps keys as they are inserted, so the order in each entry below is set by
  // hand.
  auto queries = nlohmann::ordered_json::array();
  for (const auto& query : evaluation.queries) {
    queries.push_back({{"id", query.id},
                       {"recallAt3", query.recallAt3},
                       {"recallAt6", query.recallAt6},
                       {"retrieved", query.retrieved}});
  }
  // Keys in ascending byte order.
  return json::write_pretty({
      {"algorithm", "BM25"},
      {"correctEmptyResults", evaluation.correctEmptyResults},
      {"emptyQueries", evaluation.emptyQueries},
      {"limitation", texts::kBrivonLimitation},
      {"queries", std::move(queries)},
      {"recallAt3", evaluation.recallAt3},
      {"recallAt6", evaluation.recallAt6},
      {"relevantQueries", evaluation.relevantQueries},
      {"scope", "SYNTHETIC_TEXT_ONLY"},
      {"top1Correct", evaluation.top1Correct},
  });
}

int run_brivon(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // argc counts the program's own name, so 2 means exactly one argument. It is tested first, so
  // argv[1] is read only when it exists.
  if (argc != 2 || std::string_view(argv[1]) != "--synthetic") {
    err << "Error: " << quoted(texts::kBrivonUsage) << '\n';
    return 1;
  }
  const auto fixture = records::from_json_text<knowledge::EvaluationFixture>(kFixture);
  if (!fixture) {
    err << "Error: " << fixture.error().message << '\n';
    return 1;
  }
  // A report that could not be written in full is a failure.
  out << retrieval_report(knowledge::evaluate_retrieval(*fixture)) << '\n' << std::flush;
  // The flush above pushes buffered text out before the state is tested, so a full disk shows here
  // as exit code 1 rather than after the return.
  return out.good() ? 0 : 1;
}

}  // namespace parlune::tools
