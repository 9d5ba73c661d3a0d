/*
 * Measures retrieval quality on a fixture. The fixture's documents are converted once to knowledge
 * documents, then the queries run one after another through retrieve_passages, and the ids that
 * come back are compared with the expected ones. Queries that expect nothing are tallied apart
 * from those that expect documents, so they do not lower the recall means.
 */
#include "knowledge/retrieval_evaluation_record.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "knowledge/retrieval.h"

namespace parlune::knowledge {
namespace {

// The share of `relevant` among the first k retrieved ids; an id retrieved
// twice counts once.
double recall_at(std::size_t k, const std::vector<std::string>& retrieved, const std::vector<std::string>& relevant) {
  // The min keeps the end iterator in range when fewer than k passages came back.
  const std::set<std::string> top(retrieved.begin(), retrieved.begin() + std::min(k, retrieved.size()));
  // Retrieved a, a, b against relevant b, c gives one hit of two at k = 3, so 0.5; the repeated a
  // still used up a place.
  const auto hits = std::count_if(relevant.begin(), relevant.end(), [&](const auto& id) { return top.contains(id); });
  // With nothing relevant this is 0 / 1 instead of a division by zero.
  return static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(relevant.size(), 1));
}

}  // namespace

RetrievalEvaluation evaluate_retrieval(const EvaluationFixture& fixture) {
  std::vector<KnowledgeDocument> documents;
  documents.reserve(fixture.documents.size());
  for (const auto& document : fixture.documents) {
    documents.push_back(KnowledgeDocument{.id = document.id,
                                          .profileId = "synthetic",
                                          .title = document.title,
                                          .kind = KnowledgeKind::reference,
                                          .content = document.content,
                                          .updatedAt = 0});
  }

  RetrievalEvaluation evaluation;
  double recall_sum_3 = 0, recall_sum_6 = 0;
  for (const auto& query : fixture.queries) {
    QueryEvaluation result;
    result.id = query.id;
    for (const auto& passage : retrieve_passages(documents, query.query))
      result.retrieved.push_back(passage.documentId);
    result.recallAt3 = recall_at(3, result.retrieved, query.relevant);
    result.recallAt6 = recall_at(6, result.retrieved, query.relevant);
    if (query.relevant.empty()) {
      ++evaluation.emptyQueries;
      if (result.retrieved.empty()) ++evaluation.correctEmptyResults;
    } else {
      ++evaluation.relevantQueries;
      recall_sum_3 += result.recallAt3;
      recall_sum_6 += result.recallAt6;
      if (!result.retrieved.empty() &&
          std::find(query.relevant.begin(), query.relevant.end(), result.retrieved.front()) != query.relevant.end()) {
        ++evaluation.top1Correct;
      }
    }
    evaluation.queries.push_back(std::move(result));
  }
  // A fixture without relevant queries yields means of 0 instead of NaN.
  const auto divisor = static_cast<double>(std::max<std::int64_t>(evaluation.relevantQueries, 1));
  evaluation.recallAt3 = recall_sum_3 / divisor;
  evaluation.recallAt6 = recall_sum_6 / divisor;
  return evaluation;
}

}  // namespace parlune::knowledge
