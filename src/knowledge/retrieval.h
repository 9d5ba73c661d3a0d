// Passages of knowledge documents for a question: the contents are cut into
// overlapping windows, ranked with BM25 plus a title bonus, and at most six
// are chosen within a token budget, labelled D1 to D6. No index is kept: each
// query is ranked afresh over the document texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge_document_record.h"
#include "knowledge/retrieved_passage_record.h"

namespace parlune::knowledge {

inline constexpr std::size_t kQueryChars = 12000;
inline constexpr std::size_t kSearchedContentChars = 24000;
inline constexpr std::size_t kWindowStride = 650;
inline constexpr std::size_t kWindowChars = 850;
inline constexpr std::size_t kMaxPassages = 6;
inline constexpr std::size_t kMaxPassagesPerDocument = 3;
inline constexpr std::uint64_t kPassageTokenBudget = 2000;

// A window that holds at least one query term, with its score.
struct RankedWindow {
  const KnowledgeDocument* document = nullptr;  // one of the documents ranked
  std::size_t index = 0;                        // 0-based within the document
  std::string_view text;                        // into the document's content
  double score = 0;
};

// Every window with a positive score, best first; ties by document id, then by
// window. Pure; the views point into `documents`.
std::vector<RankedWindow> rank_windows(const std::vector<KnowledgeDocument>& documents, std::string_view query);

// The ranked windows' first six that fit the budget, at most three of one
// document. Pure and stateless; safe on several threads at once. Never fails.
std::vector<RetrievedPassage> retrieve_passages(const std::vector<KnowledgeDocument>& documents,
                                                std::string_view query);

}  // namespace parlune::knowledge
