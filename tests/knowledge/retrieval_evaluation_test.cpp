/*
 * Runs evaluate_retrieval over small in-memory fixtures and checks the recall and the counts it
 * returns. A fixture pairs documents with queries and the ids each query should find; a query that
 * lists no ids is expected to come back empty. The helper query() picks one query's result by its
 * id.
 */
#include "knowledge/retrieval_evaluation_record.h"
#include "support/repeated_text.h"

#include <gtest/gtest.h>

namespace parlune::knowledge {
namespace {

// The reference points into evaluation, which must outlive it. An unknown id throws, so a mistyped
// one fails the test.
const QueryEvaluation& query(const RetrievalEvaluation& evaluation, std::string_view id) {
  for (const auto& q : evaluation.queries) {
    if (q.id == id) return q;
  }
  throw std::runtime_error("no query " + std::string(id));
}

TEST(RetrievalEvaluation, ScoresRecallByRankAndCountsEachDocumentOnce) {
  // Three short documents dense in "zebra" outrank the long one that names it once.
  const std::string sparse = "zebra " + test::repeated("grass field river stone ", 20);
  // Long enough for several windows that each hold "okapi".
  const std::string okapi_pages = test::repeated("okapi forest notes " + test::repeated("leaf ", 40), 6);
  const EvaluationFixture fixture{.documents = {{"a", "A", "zebra zebra zebra"},
                                                {"b", "B", "zebra zebra zebra"},
                                                {"c", "C", "zebra zebra zebra"},
                                                {"d", "D", sparse},
                                                {"long", "L", okapi_pages}},
                                  .queries = {{"fourth", "zebra", {"d"}},
                                              {"repeated", "okapi", {"long", "a"}},
                                              {"first", "okapi", {"long"}},
                                              {"nothing", "telescope", {}},
                                              {"found-anyway", "zebra", {}}}};
  const auto evaluation = evaluate_retrieval(fixture);

  const auto& fourth = query(evaluation, "fourth");
  ASSERT_EQ(fourth.retrieved, (std::vector<std::string>{"a", "b", "c", "d"}));
  // The one relevant document stands at rank 4: 0 of 1 within three, 1 of 1 within six.
  EXPECT_EQ(fourth.recallAt3, 0.0);
  EXPECT_EQ(fourth.recallAt6, 1.0);

  const auto& repeated_hits = query(evaluation, "repeated");
  ASSERT_GE(repeated_hits.retrieved.size(), 2u);
  for (const auto& id : repeated_hits.retrieved) ASSERT_EQ(id, "long");
  // "long" fills several places but counts once, and "a" is not found: 1 of 2.
  EXPECT_EQ(repeated_hits.recallAt3, 0.5);
  EXPECT_EQ(repeated_hits.recallAt6, 0.5);

  EXPECT_EQ(query(evaluation, "nothing").retrieved, std::vector<std::string>{});
  // A query with no relevant documents that still finds some scores 0 and is not a correct empty
  // result.
  EXPECT_EQ(query(evaluation, "found-anyway").recallAt6, 0.0);
  EXPECT_EQ(evaluation.relevantQueries, 3);
  EXPECT_EQ(evaluation.emptyQueries, 2);
  EXPECT_EQ(evaluation.correctEmptyResults, 1);
  // "repeated" and "first" have a relevant document on top; "fourth" has "a" there.
  EXPECT_EQ(evaluation.top1Correct, 2);
  EXPECT_DOUBLE_EQ(evaluation.recallAt3, (0.0 + 0.5 + 1.0) / 3);
  EXPECT_DOUBLE_EQ(evaluation.recallAt6, (1.0 + 0.5 + 1.0) / 3);
}

TEST(RetrievalEvaluation, AFixtureWithoutRelevantQueriesGivesZeroMeans) {
  const auto evaluation = evaluate_retrieval({.documents = {{"a", "A", "text"}}, .queries = {{"q", "text", {}}}});
  // With no query to average over, the mean must be 0 and not 0 / 0.
  EXPECT_EQ(evaluation.recallAt3, 0.0);
  EXPECT_EQ(evaluation.recallAt6, 0.0);
  EXPECT_EQ(evaluation.correctEmptyResults, 0);
}

}  // namespace
}  // namespace parlune::knowledge
