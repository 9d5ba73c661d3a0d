#include "knowledge/query_terms.h"

#include <gtest/gtest.h>

namespace parlune::knowledge {
namespace {

using Terms = std::vector<std::string>;

TEST(QueryTerms, SplitsLowerCasesDropsStopWordsAndFoldsBusinessWords) {
  const struct {
    const char* text;
    Terms terms;
  } cases[] = {
      {"", {}},
      {"THE and, of? a b c !!!", {}},
      {"Harga pricing price", {"price", "price", "price"}},
      {"Tim TEAM tim", {"team", "team", "team"}},
      {"refund, (sop) [2024]", {"refund", "sop", "2024"}},
      {"Pengalaman proyek untuk pelanggan", {"experience", "project", "customer"}},
      // Stop words are tested before folding; folded terms are not tested again.
      {"Yang projects", {"project"}},
      // Letters of any script, digits of other systems, full lower-casing.
      {"ÉCOLE Straße ΣΊΣΥΦΟΣ ٣٤ Ⅻx", {"école", "straße", "σίσυφος", "٣٤", "ⅻx"}},
      // Marks that are not Alphabetic split a token; so does a broken byte.
      {"ab\xff"
       "cd",
       {"ab", "cd"}},
      {"a1 x_y 12", {"a1", "12"}},
  };
  for (const auto& c : cases) EXPECT_EQ(query_terms(c.text), c.terms) << c.text;
}

}  // namespace
}  // namespace parlune::knowledge
