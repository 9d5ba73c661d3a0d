// A regression check of the passage ranking: documents and queries with known
// answers run through the retrieval the live session uses, scored by recall at
// 3 and 6 and by whether the first passage is a relevant document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::knowledge {

struct EvaluationDocument {
  std::string id;
  std::string title;
  std::string content;
};
PARLUNE_RECORD(EvaluationDocument, id, title, content)

struct EvaluationQuery {
  std::string id;
  std::string query;
  std::vector<std::string> relevant;  // empty when no document should be found
};
PARLUNE_RECORD(EvaluationQuery, id, query, relevant)

struct EvaluationFixture {
  std::vector<EvaluationDocument> documents;
  std::vector<EvaluationQuery> queries;
};
PARLUNE_RECORD(EvaluationFixture, documents, queries)

struct QueryEvaluation {
  std::string id;
  double recallAt3 = 0;  // 0 for a query that expects nothing
  double recallAt6 = 0;
  std::vector<std::string> retrieved;  // document id of each passage, in rank order
};

struct RetrievalEvaluation {
  std::int64_t correctEmptyResults = 0;  // queries that expect nothing and got no passage
  std::int64_t emptyQueries = 0;
  std::vector<QueryEvaluation> queries;  // in fixture order
  double recallAt3 = 0;                  // means over the queries that expect documents
  double recallAt6 = 0;
  std::int64_t relevantQueries = 0;
  std::int64_t top1Correct = 0;
};

// Every query against all the documents (as reference documents of one profile).
RetrievalEvaluation evaluate_retrieval(const EvaluationFixture& fixture);

}  // namespace parlune::knowledge
