/*
 * Turns text into search terms by a single scan that collects runs of term characters and passes
 * them one by one to term_of_token. That function drops short tokens and stop words, then swaps
 * known words for a shared canonical form, so that Indonesian and English wording meet in one
 * term. Both lookups are binary searches over lower-case tables. Retrieval uses the same functions
 * for queries, titles and contents, so a change here shifts both sides of a match.
 */
#include "knowledge/query_terms.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/unicode_text.h"

namespace parlune::knowledge {
namespace {

// Counted in characters, not bytes: a lone "é" takes two bytes in UTF-8 but is still dropped.
constexpr std::size_t kShortestToken = 2;

// Sorted, for binary search.
constexpr auto kStopWords = std::to_array<std::string_view>({
    "about", "an",  "and",  "anda", "apa",   "as", "at",   "be",   "bisa", "by",  "dan",  "dari", "dengan",
    "di",    "for", "how",  "in",   "ini",   "is", "it",   "itu",  "ke",   "of",  "on",   "or",   "saya",
    "that",  "the", "this", "to",   "untuk", "we", "what", "with", "yang", "you", "your",
});

// Sorted by token.
constexpr auto kCanonicalTerms = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"customer", "customer"},   {"customers", "customer"},
    {"deadline", "deadline"},   {"experience", "experience"},
    {"harga", "price"},         {"kebijakan", "policy"},
    {"payment", "payment"},     {"pelanggan", "customer"},
    {"pembayaran", "payment"},  {"pengalaman", "experience"},
    {"pengembalian", "refund"}, {"policy", "policy"},
    {"price", "price"},         {"pricing", "price"},
    {"product", "product"},     {"products", "product"},
    {"produk", "product"},      {"project", "project"},
    {"projects", "project"},    {"proyek", "project"},
    {"refund", "refund"},       {"refunds", "refund"},
    {"revisi", "revision"},     {"revision", "revision"},
    {"revisions", "revision"},  {"team", "team"},
    {"tenggat", "deadline"},    {"tim", "team"},
});

// Binary search misses entries in an unsorted table without any error, so a word added out of
// order stops the build here instead.
static_assert(std::is_sorted(kStopWords.begin(), kStopWords.end()));
static_assert(std::is_sorted(kCanonicalTerms.begin(), kCanonicalTerms.end()));

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_case(std::string_view token) {
  // Byte-wise lowering works only for ASCII; other text needs the Unicode mapping, which may
  // change its length.
  if (!is_ascii(token)) return base::to_lower_full(token);
  std::string lower(token);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

bool is_term_char(char32_t c) {
  // ASCII is decided by ranges alone, which spares the ICU property lookups for the commonest
  // characters.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto category = u_charType(static_cast<UChar32>(c));
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || category == U_DECIMAL_DIGIT_NUMBER ||
         category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::optional<std::string> term_of_token(std::string_view token, std::size_t chars) {
  if (chars < kShortestToken) return std::nullopt;
  std::string lower = lower_case(token);
  // Both tables hold lower-case words, so lowering must come first: "Pelanggan" becomes
  // "pelanggan", is no stop word, and maps to "customer".
  if (std::binary_search(kStopWords.begin(), kStopWords.end(), lower)) return std::nullopt;
  const auto mapped = std::lower_bound(kCanonicalTerms.begin(), kCanonicalTerms.end(), lower,
                                       [](const auto& entry, const std::string& key) { return entry.first < key; });
  // lower_bound yields the first entry not less than the key, which may be a different word, hence
  // the equality test.
  if (mapped != kCanonicalTerms.end() && mapped->first == lower) return std::string(mapped->second);
  return lower;
}

std::vector<std::string> query_terms(std::string_view text) {
  std::vector<std::string> terms;
  std::size_t token_begin = 0;
  std::size_t token_chars = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // next_char moves pos past the character, so its start is kept: it is where a token begins or,
    // exclusively, ends. In "Harga refund?" the space at 5 closes bytes 0 to 5 ("price") and the
    // mark at 12 closes 6 to 12 ("refund").
    const std::size_t at = pos;
    const char32_t c = base::next_char(text, pos);
    if (is_term_char(c)) {
      if (token_chars == 0) token_begin = at;
      ++token_chars;
      continue;
    }
    if (token_chars > 0) {
      if (auto term = term_of_token(text.substr(token_begin, at - token_begin), token_chars)) {
        terms.push_back(std::move(*term));
      }
      token_chars = 0;
    }
  }
  // A token that reaches the end of the text has no following character to close it in the loop.
  if (token_chars > 0) {
    if (auto term = term_of_token(text.substr(token_begin), token_chars)) terms.push_back(std::move(*term));
  }
  return terms;
}

}  // namespace parlune::knowledge
