/*
 * Pins down how passages are found for a query: rank_windows cuts documents into overlapping
 * character windows and scores them, and retrieve_passages picks from that ranking under limits
 * per document, in all and in tokens, numbering its picks D1, D2 and so on. Expected scores are
 * worked out by hand, so a change to a constant of the formula or to the window sizes shows up
 * here as a changed number. Documents are built in memory by document(), and cited() shortens
 * passages to one comparable string each.
 */
#include "knowledge/retrieval.h"

#include <gtest/gtest.h>

#include "base/unicode_text.h"
#include "support/repeated_text.h"

namespace parlune::knowledge {
namespace {

// The fields no test here varies are fixed, so a difference in result comes from the id, title or
// content.
KnowledgeDocument document(std::string id, std::string title, std::string content) {
  return KnowledgeDocument{.id = std::move(id),
                           .profileId = "p",
                           .title = std::move(title),
                           .kind = KnowledgeKind::reference,
                           .content = std::move(content),
                           .updatedAt = 0};
}

// Document id and 1-based paragraph of each passage, with its citation.
std::vector<std::string> cited(const std::vector<RetrievedPassage>& passages) {
  std::vector<std::string> out;
  for (const auto& p : passages) out.push_back(p.citation + " " + p.documentId + "#" + std::to_string(p.paragraph));
  return out;
}

using Cited = std::vector<std::string>;

TEST(Retrieval, ScoresMatchBm25WithTitleBonusComputedByHand) {
  // N = 3 windows, avgdl = 8/3; df(price) = 1, df(refund) = df(team) = 2.
  const std::vector<KnowledgeDocument> documents = {
      document("doc-a", "Refund policy", "Refund, refund and price."),
      document("doc-b", "Team notes", "refund for the team"),
      document("doc-c", "Notes", "tim TIM (pelanggan)"),
  };
  const auto ranked = rank_windows(documents, "Harga REFUND untuk tim?");
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].document->id, "doc-a");
  // With 3 terms K is 1.3125: price gives 0.9808 * 2.2 / 2.3125 = 0.9331, refund 0.4700 * 4.4 /
  // 3.3125 = 0.6243, and refund in the title 0.1175.
  EXPECT_DOUBLE_EQ(ranked[0].score, 1.6749208501354873);
  EXPECT_EQ(ranked[1].document->id, "doc-b");
  // With 2 terms K is 0.975: refund and team give 0.5235 each, and team in the title 0.1175.
  EXPECT_DOUBLE_EQ(ranked[1].score, 1.164597600314592);
  EXPECT_EQ(ranked[2].document->id, "doc-c");
  // team twice among 3 terms weighs as much as refund twice in doc-a, and the title adds nothing.
  EXPECT_DOUBLE_EQ(ranked[2].score, 0.6243067075264112);

  EXPECT_EQ(cited(retrieve_passages(documents, "Harga REFUND untuk tim?")),
            (Cited{"D1 doc-a#1", "D2 doc-b#1", "D3 doc-c#1"}));
  const auto passages = retrieve_passages(documents, "refund");
  ASSERT_FALSE(passages.empty());
  EXPECT_EQ(passages[0], (RetrievedPassage{"D1", "doc-a", "Refund policy", "Refund, refund and price.", 1}));
}

TEST(Retrieval, AverageLengthHasAFloorOfOne) {
  // A window without terms counts: avgdl would be 0.5, so K = 1.2 and the score is ln 2.
  const std::vector<KnowledgeDocument> documents = {document("e1", "Notes", "!!! ?"),
                                                    document("e2", "Notes", "refund")};
  const auto ranked = rank_windows(documents, "refund");
  ASSERT_EQ(ranked.size(), 1u);
  // Without the floor K would be 1.2 * (0.25 + 0.75 * 1 / 0.5) = 2.1 and the score about 0.49.
  EXPECT_DOUBLE_EQ(ranked[0].score, 0.6931471805599453);
}

TEST(Retrieval, TiesGoToTheSmallerIdAndTitleOnlyTermsScoreNothing) {
  const std::vector<KnowledgeDocument> documents = {
      document("doc-b", "Team notes", "refund for the team"),
      document("doc-0", "Team notes", "refund for the team"),
      document("doc-t", "Refund", "nothing to see"),
  };
  const auto ranked = rank_windows(documents, "refund");
  // doc-t holds the term in its title alone, so it is left out rather than ranked with a bonus.
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[0].document->id, "doc-0");
  EXPECT_EQ(ranked[1].document->id, "doc-b");
  EXPECT_EQ(ranked[0].score, ranked[1].score);

  // The same window scores more when its document's title holds the term.
  const std::vector<KnowledgeDocument> titled = {document("x", "Refund", "refund team"),
                                                 document("y", "Other", "refund team")};
  const auto with_title = rank_windows(titled, "refund");
  ASSERT_EQ(with_title.size(), 2u);
  EXPECT_EQ(with_title[0].document->id, "x");
  EXPECT_GT(with_title[0].score, with_title[1].score);
}

TEST(Retrieval, QueriesWithoutTermsFindNothing) {
  const std::vector<KnowledgeDocument> documents = {document("d", "The", "the and a of refund")};
  for (const char* query : {"", "the AND of", "a b c", "?!.,"})
    EXPECT_TRUE(retrieve_passages(documents, query).empty());
  // An empty document must not turn the average length into a division by zero or yield an empty
  // passage.
  EXPECT_TRUE(retrieve_passages({document("d", "T", "")}, "refund").empty());
  EXPECT_TRUE(retrieve_passages({}, "refund").empty());
}

TEST(Retrieval, WindowsAreCutInCharactersWithOverlap) {
  // "é" is two bytes: cuts must count characters.
  const auto filler = [](std::size_t chars) { return test::repeated("é ", chars / 2); };
  // Windows are 700 characters long and start every 650, so neighbours share 50. The next window
  // exists only if text is left at its start: 650 characters make one window, 651 make two. The
  // number after # is the window's place in the document, not among the results.
  const struct {
    std::string content;
    Cited expected;
    std::vector<std::size_t> excerpt_chars;
  } cases[] = {
      {filler(644) + "refund", {"D1 d#1"}, {650}},
      {filler(644) + "refund.", {"D1 d#1"}, {651}},  // window 2 is "." alone
      {filler(694) + "refund", {"D1 d#1", "D2 d#2"}, {700, 50}},
      // A window that starts inside a word reads the part it holds.
      {filler(648) + "abrefund " + filler(42) + ".", {"D1 d#2"}, {50}},
  };
  for (const auto& c : cases) {
    const auto passages = retrieve_passages({document("d", "T", c.content)}, "refund");
    EXPECT_EQ(cited(passages), c.expected) << base::count_chars(c.content);
    std::vector<std::size_t> chars;
    for (const auto& p : passages) chars.push_back(base::count_chars(p.excerpt));
    EXPECT_EQ(chars, c.excerpt_chars) << base::count_chars(c.content);
  }
  // 651 characters make two windows: N = 2 gives idf ln 2 where one window would give ln 4/3.
  const std::vector<KnowledgeDocument> one = {document("d", "T", "refund" + test::repeated(" ", 644) + "x")};
  const auto two = rank_windows(one, "refund");
  ASSERT_EQ(two.size(), 1u);
  // The second window holds just "x", which is no term, so the average length is 0.5 and is raised
  // to 1, hence the 1 / 1.0.
  EXPECT_DOUBLE_EQ(two[0].score, 0.6931471805599453 * 2.2 / (1 + 1.2 * (0.25 + 0.75 * 1 / 1.0)));
}

TEST(Retrieval, OnlyTheFirst24000CharactersAreSearched) {
  // "refund" ends at character 24,000, then at 24,001.
  EXPECT_EQ(retrieve_passages({document("d", "T", test::repeated("é", 23993) + " refund")}, "refund").size(), 1u);
  // The cut leaves "refun" at the end, which is another term.
  EXPECT_TRUE(retrieve_passages({document("d", "T", test::repeated("é", 23994) + " refund")}, "refund").empty());
}

TEST(Retrieval, SelectionKeepsThreePerDocumentSixInAllAndTheBudget) {
  // Four windows of one document, each holding "refund" once.
  std::string four(2600, '.');
  // Windows start at 0, 650, 1300 and 1950; these places lie outside the overlaps, so no word is
  // counted in two windows.
  for (std::size_t at : {300, 950, 1600, 2250}) four.replace(at, 6, "refund");
  // All five windows tie, so p comes before q by id. The fourth window of p is over the limit of
  // three, and q moves up to D4.
  EXPECT_EQ(cited(retrieve_passages({document("q", "T", "refund"), document("p", "T", four)}, "refund")),
            (Cited{"D1 p#1", "D2 p#2", "D3 p#3", "D4 q#1"}));

  std::vector<KnowledgeDocument> seven;
  for (char id = '1'; id <= '7'; ++id) seven.push_back(document(std::string("d") + id, "T", "refund"));
  EXPECT_EQ(cited(retrieve_passages(seven, "refund")),
            (Cited{"D1 d1#1", "D2 d2#1", "D3 d3#1", "D4 d4#1", "D5 d5#1", "D6 d6#1"}));

  // Equal scores; each wordy window costs 32 + 428 + 1 tokens: the fifth would
  // pass 2,000 and is skipped, the short sixth still fits and takes D5.
  const std::string wordy = "refund" + test::repeated(" a", 320);
  // Four wordy windows use 4 * 461 = 1,844 tokens, which leaves 156 for the short one.
  EXPECT_EQ(
      cited(retrieve_passages({document("d1", "T", wordy), document("d2", "T", wordy), document("d3", "T", wordy),
                               document("d4", "T", wordy), document("d5", "T", wordy), document("d6", "T", "refund")},
                              "refund")),
      (Cited{"D1 d1#1", "D2 d2#1", "D3 d3#1", "D4 d4#1", "D5 d6#1"}));
}

}  // namespace
}  // namespace parlune::knowledge
