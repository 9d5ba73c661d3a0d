/*
 * Ranks document windows against a query and picks the passages to cite. rank_windows numbers the
 * distinct query terms, decodes a document once into character offsets and term runs, and cuts it
 * into windows that count terms from those shared runs. Scoring waits until all windows exist,
 * because term rarity and average length are taken over the whole set. retrieve_passages then
 * walks the ranking greedily under its limits. Windows and rankings hold pointers and views into
 * the caller's documents, which must outlive them unchanged.
 */
#include "knowledge/retrieval.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/unicode_text.h"
#include "knowledge/query_terms.h"
#include "profile/token_estimate.h"

namespace parlune::knowledge {
namespace {

constexpr double kK1 = 1.2;
// Is kK1 + 1 written out; change the two together.
constexpr double kK1Plus1 = 2.2;
constexpr double kTitleBonus = 0.25;
constexpr std::uint64_t kPassageOverhead = 32;
constexpr std::size_t kNoQueryTerm = static_cast<std::size_t>(-1);

// The query terms in ascending byte order, each with its position in that
// order: scores are summed in this order.
using QueryTerms = std::map<std::string, std::size_t, std::less<>>;
// The same positions by hash, for the many lookups of document terms.
using TermIndex = std::unordered_map<std::string_view, std::size_t>;

// A maximal run of term characters in a document's searched text, by
// character positions; `query_term` is the index of its term, if it is one.
struct Run {
  // Half-open range: end is the position just after the last character.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool is_term = false;
  std::size_t query_term = kNoQueryTerm;
};

// A document's searched text, decoded once: byte offsets of every character
// and its term runs. Windows reuse the runs and re-read only runs they cut.
struct DecodedText {
  std::string_view text;
  std::vector<std::size_t> offsets;  // one per character, plus the end
  std::vector<Run> runs;

  // Relies on the end offset that decode appends even for empty text, where offsets is {0} and the
  // count is 0; without it the subtraction would wrap around.
  std::size_t chars() const { return offsets.size() - 1; }
  std::string_view slice(std::size_t begin, std::size_t end) const {
    return text.substr(offsets[begin], offsets[end] - offsets[begin]);
  }
};

std::size_t query_index(const TermIndex& query, const std::optional<std::string>& term) {
  if (!term) return kNoQueryTerm;
  const auto found = query.find(*term);
  return found == query.end() ? kNoQueryTerm : found->second;
}

DecodedText decode(std::string_view content, const TermIndex& query) {
  DecodedText decoded;
  decoded.text = base::first_chars(content, kSearchedContentChars);
  // A character takes at least one byte, so the byte count plus the end entry is enough room.
  decoded.offsets.reserve(decoded.text.size() + 1);
  // A run ends at the character after it, whose offset is already noted.
  auto add_run = [&](std::size_t begin, std::size_t end) {
    const auto term = term_of_token(decoded.slice(begin, end), end - begin);
    decoded.runs.push_back(
        Run{.begin = begin, .end = end, .is_term = term.has_value(), .query_term = query_index(query, term)});
  };
  bool in_run = false;
  std::size_t run_begin = 0;
  for (std::size_t pos = 0; pos < decoded.text.size();) {
    const std::size_t index = decoded.offsets.size();
    decoded.offsets.push_back(pos);
    const bool term_char = is_term_char(base::next_char(decoded.text, pos));
    if (term_char && !in_run) {
      run_begin = index;
    } else if (!term_char && in_run) {
      add_run(run_begin, index);
    }
    in_run = term_char;
  }
  decoded.offsets.push_back(decoded.text.size());
  // Closes a run that touches the end of the text. It has to follow the push of the end offset,
  // which slice reads.
  if (in_run) add_run(run_begin, decoded.chars());
  return decoded;
}

struct Window {
  const KnowledgeDocument* document = nullptr;
  const std::vector<bool>* title_terms = nullptr;  // by query term index
  std::string_view text;
  std::size_t index = 0;
  std::uint64_t length = 0;  // dl: the window's terms, repeated ones counted
  // tf of the query terms it holds, by ascending query term index.
  std::vector<std::pair<std::size_t, std::uint32_t>> frequencies;
};

// The window's terms: runs wholly inside keep their term, a run the window
// cuts is read again as the shorter token it becomes.
void count_terms(const DecodedText& decoded, std::size_t begin, std::size_t end, const TermIndex& query,
                 Window& window) {
  // Runs are in order and do not overlap, so a binary search finds the first one that ends after
  // the window starts.
  const auto first =
      std::partition_point(decoded.runs.begin(), decoded.runs.end(), [&](const Run& run) { return run.end <= begin; });
  for (auto run = first; run != decoded.runs.end() && run->begin < end; ++run) {
    std::size_t term_index = run->query_term;
    bool is_term = run->is_term;
    const std::size_t cut_begin = std::max(run->begin, begin);
    const std::size_t cut_end = std::min(run->end, end);
    // With "pelanggan" at characters 846 to 855, the window 0 to 850 sees only "pela" and counts
    // that as its own term, while the next window, from 650, holds the whole run and counts
    // "customer".
    if (cut_begin != run->begin || cut_end != run->end) {
      const auto term = term_of_token(decoded.slice(cut_begin, cut_end), cut_end - cut_begin);
      is_term = term.has_value();
      term_index = query_index(query, term);
    }
    // Stop words and too short tokens add nothing to the length either.
    if (!is_term) continue;
    ++window.length;
    if (term_index != kNoQueryTerm) window.frequencies.emplace_back(term_index, 1);
  }
  auto& found = window.frequencies;
  // Sorting brings equal indexes together so they can be merged in place: terms 2, 0, 2 become
  // (0,1), (2,1), (2,1) and then (0,1), (2,2).
  std::sort(found.begin(), found.end());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (kept > 0 && found[kept - 1].first == found[i].first) {
      ++found[kept - 1].second;
    } else {
      found[kept++] = found[i];
    }
  }
  found.resize(kept);
}

bool ranks_before(const RankedWindow& a, const RankedWindow& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.document->id != b.document->id) return a.document->id < b.document->id;
  return a.index < b.index;
}

}  // namespace

std::vector<RankedWindow> rank_windows(const std::vector<KnowledgeDocument>& documents, std::string_view query) {
  QueryTerms terms;
  // The map drops repeats, so saying a word twice in the query gives it no more weight. The 0 is a
  // placeholder until the set is complete.
  for (auto& term : query_terms(base::first_chars(query, kQueryChars))) terms.emplace(std::move(term), 0);
  if (terms.empty()) return {};
  std::size_t next_index = 0;
  TermIndex term_index;
  term_index.reserve(terms.size());
  // The index keys are views of the map's own keys, so terms must not lose entries while
  // term_index is in use.
  for (auto& [term, index] : terms) {
    index = next_index++;
    term_index.emplace(term, index);
  }

  std::vector<std::vector<bool>> title_terms;
  // Windows keep pointers to these elements; without the reserve, a later emplace_back could
  // reallocate and leave them dangling.
  title_terms.reserve(documents.size());
  std::vector<Window> windows;
  std::vector<std::uint64_t> document_frequency(terms.size(), 0);
  for (const auto& document : documents) {
    auto& in_title = title_terms.emplace_back(terms.size(), false);
    for (const auto& term : query_terms(document.title)) {
      if (const auto found = terms.find(term); found != terms.end()) in_title[found->second] = true;
    }
    const DecodedText decoded = decode(document.content, term_index);
    // Windows overlap by 200 characters. A content of 1000 gives 0 to 850 and 650 to 1000; one of
    // 700 still gets a second window, 650 to 700.
    for (std::size_t begin = 0, index = 0; begin < decoded.chars(); begin += kWindowStride, ++index) {
      const std::size_t end = std::min(begin + kWindowChars, decoded.chars());
      Window window{.document = &document,
                    .title_terms = &in_title,
                    .text = decoded.slice(begin, end),
                    .index = index,
                    .length = 0,
                    .frequencies = {}};
      count_terms(decoded, begin, end, term_index, window);
      // Frequencies hold a term once per window, so this counts windows containing the term, not
      // its occurrences.
      for (const auto& [t, tf] : window.frequencies) ++document_frequency[t];
      windows.push_back(std::move(window));
    }
  }
  // Happens when there are no documents or all contents are empty; the average below would divide
  // by zero.
  if (windows.empty()) return {};

  const double total = static_cast<double>(windows.size());
  double length_sum = 0;
  for (const auto& window : windows) length_sum += static_cast<double>(window.length);
  // The floor of 1 keeps the division by it valid when no window holds a single term.
  const double average_length = std::max(length_sum / total, 1.0);
  std::vector<double> idf(terms.size());
  for (std::size_t t = 0; t < terms.size(); ++t) {
    const double df = static_cast<double>(document_frequency[t]);
    // The added 1.0 keeps the logarithm above zero even for a term found everywhere: of 4 windows,
    // df 1 gives about 1.20 and df 4 about 0.11.
    idf[t] = std::log((total - df + 0.5) / (df + 0.5) + 1.0);
  }

  std::vector<RankedWindow> ranked;
  for (const auto& window : windows) {
    // Longer windows get a larger k and so a lower score. At average length k is 1.2, and a term
    // seen once scores 1 * 2.2 / 2.2, exactly its idf.
    const double k = kK1 * (0.25 + 0.75 * static_cast<double>(window.length) / average_length);
    double score = 0;
    for (const auto& [t, count] : window.frequencies) {
      const double tf = count;
      score += idf[t] * tf * kK1Plus1 / (tf + k);
      // Added once per term whatever its count, and only for terms the window itself holds: a
      // title match alone does not lift a window into the ranking.
      if ((*window.title_terms)[t]) score += kTitleBonus * idf[t];
    }
    if (score > 0) ranked.push_back({window.document, window.index, window.text, score});
  }
  std::stable_sort(ranked.begin(), ranked.end(), ranks_before);
  return ranked;
}

std::vector<RetrievedPassage> retrieve_passages(const std::vector<KnowledgeDocument>& documents,
                                                std::string_view query) {
  std::vector<RetrievedPassage> passages;
  std::map<std::string_view, std::size_t> taken_per_document;
  std::uint64_t cost_so_far = 0;
  for (const auto& candidate : rank_windows(documents, query)) {
    if (passages.size() == kMaxPassages) break;
    const auto& document = *candidate.document;
    auto& taken = taken_per_document[document.id];
    // Counted by id, so documents sharing an id share the allowance.
    if (taken == kMaxPassagesPerDocument) continue;
    const std::uint64_t cost =
        kPassageOverhead + profile::estimate_tokens(candidate.text) + profile::estimate_tokens(document.title);
    // Skips instead of stopping, since a cheaper window further down may still fit: at 1900 spent,
    // a cost of 150 is passed over and a later 90 is taken.
    if (cost_so_far + cost > kPassageTokenBudget) continue;
    cost_so_far += cost;
    ++taken;
    // Labels count the passages taken, not the ranks, so skipped windows leave no gaps; paragraph
    // is the window's number from 1.
    passages.push_back(RetrievedPassage{
        .citation = "D" + std::to_string(passages.size() + 1),
        .documentId = document.id,
        .title = document.title,
        .excerpt = std::string(candidate.text),
        .paragraph = static_cast<std::uint32_t>(candidate.index + 1),
    });
  }
  return passages;
}

}  // namespace parlune::knowledge
