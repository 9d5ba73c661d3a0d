/*
 * Checks the store of knowledge documents that belong to profiles: saving, listing, deleting and
 * lookup by ids. A document's profile acts as its owner, so saves and deletes under another
 * profile must leave it unchanged. Helpers build documents with fixed text and reduce results to
 * their ids, which keeps the expectations about order and limits short. Raw SQL is used to see the
 * stored form and to insert a row that the save function would not write.
 */
#include "db/knowledge.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using knowledge::KnowledgeDocument;
using knowledge::KnowledgeKind;

// The time defaults to 1, so tests that do not care about order can leave it out; documents made
// that way tie on time.
KnowledgeDocument document(std::string id, std::string profile, std::int64_t at = 1) {
  return KnowledgeDocument{std::move(id), std::move(profile), "Title", KnowledgeKind::project, "Content", at};
}

std::vector<std::string> ids_of(const std::vector<KnowledgeDocument>& documents) {
  std::vector<std::string> ids;
  for (const auto& d : documents) ids.push_back(d.id);
  return ids;
}

// Seeds two profiles, so that limits, ownership and lookups can be tested against a second owner.
class KnowledgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
  }
  test::TempDatabase db;
};

TEST_F(KnowledgeTest, SavedDocumentsReadBackWithTheirKindStoredAsJsonText) {
  KnowledgeDocument sop = document("a", "p", 7);
  sop.kind = KnowledgeKind::sop;
  ASSERT_TRUE(save_knowledge(db.repo(), sop));
  // The column holds the word with its double quotes, "sop" as a JSON string, and the comparison
  // yields 1 only for that form.
  EXPECT_EQ(db.scalar("SELECT kind = '\"sop\"' FROM knowledge_documents"), 1);
  EXPECT_EQ(*list_knowledge(db.repo(), "p"), std::vector<KnowledgeDocument>{sop});

  sop.title = "Renamed";
  sop.kind = KnowledgeKind::reference;
  ASSERT_TRUE(save_knowledge(db.repo(), sop));
  EXPECT_EQ(*list_knowledge(db.repo(), "p"), std::vector<KnowledgeDocument>{sop});
}

TEST_F(KnowledgeTest, AProfileHoldsAtMostAHundredDocumentsButMayUpdateThem) {
  // Fills d0 to d98, so the next save, d99, is the hundredth and must still pass; d100 would be
  // the hundred and first and is refused.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(save_knowledge(db.repo(), document("d" + std::to_string(i), "p")));
  ASSERT_TRUE(save_knowledge(db.repo(), document("d99", "p")));
  EXPECT_EQ(save_knowledge(db.repo(), document("d100", "p")).error(),
            DbError::not_found("Batas 100 referensi per profil tercapai."));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM knowledge_documents WHERE profile_id = 'p'"), 100);

  // d5 is already stored, so this save adds no row and is allowed although the profile is full.
  KnowledgeDocument renamed = document("d5", "p", 9);
  renamed.title = "New title";
  ASSERT_TRUE(save_knowledge(db.repo(), renamed));
  EXPECT_TRUE(save_knowledge(db.repo(), document("other", "q")));  // the limit is per profile
}

TEST_F(KnowledgeTest, ADocumentNeverMovesToAnotherProfile) {
  ASSERT_TRUE(save_knowledge(db.repo(), document("a", "p")));
  KnowledgeDocument taken = document("a", "q", 5);
  taken.content = "Overwritten";
  // A save with an id that q does not own is refused as a whole, so p's original content is still
  // there afterwards.
  EXPECT_EQ(save_knowledge(db.repo(), taken).error(), DbError::not_found("Referensi milik profil lain."));
  EXPECT_EQ(list_knowledge(db.repo(), "p")->at(0).content, "Content");

  ASSERT_TRUE(delete_knowledge(db.repo(), "a", "q"));  // the wrong profile deletes nothing
  EXPECT_EQ(list_knowledge(db.repo(), "p")->size(), 1u);
  ASSERT_TRUE(delete_knowledge(db.repo(), "a", "p"));
  EXPECT_TRUE(list_knowledge(db.repo(), "p")->empty());
}

TEST_F(KnowledgeTest, ListsNewestFirstThenById) {
  // c has the latest time, 9; a and b tie at 5 and are ordered by id although b was saved first.
  for (auto [id, at] : {std::pair{"b", 5}, {"c", 9}, {"a", 5}})
    ASSERT_TRUE(save_knowledge(db.repo(), document(id, "p", at)));
  EXPECT_EQ(ids_of(*list_knowledge(db.repo(), "p")), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(list_knowledge(db.repo(), "q")->empty());
}

TEST_F(KnowledgeTest, LookupByIdsSeesTheFirstThreeOfTheProfileOnly) {
  for (const char* id : {"a", "b", "c", "d"}) ASSERT_TRUE(save_knowledge(db.repo(), document(id, "p")));
  ASSERT_TRUE(save_knowledge(db.repo(), document("x", "q")));
  struct Case {
    std::vector<std::string> ids;
    std::vector<std::string> found;
  };
  // The cases cover, in order: a fourth id that is left out, a repeated id that yields one
  // document, an id of another profile that is skipped, an empty request, and ids that match
  // nothing. None of these is an error.
  const Case cases[] = {
      {{"a", "b", "c", "d"}, {"a", "b", "c"}},
      {{"d", "d"}, {"d"}},
      {{"x", "a"}, {"a"}},
      {{}, {}},
      {{"", "missing"}, {}},
  };
  for (const Case& c : cases) {
    auto found = ids_of(*get_knowledge_by_ids(db.repo(), "p", c.ids));
    std::sort(found.begin(), found.end());  // storage order is not defined
    EXPECT_EQ(found, c.found) << ::testing::PrintToString(c.ids);
  }
}

TEST_F(KnowledgeTest, AStoredKindThatIsNotJsonFailsTheProfilesList) {
  ASSERT_TRUE(save_knowledge(db.repo(), document("a", "p")));
  // The bare word lacks the JSON quotes. One such row makes the whole list fail, including the
  // valid document a. Counting from zero in the inserted row, kind is column 3, which the error
  // text must name.
  db.exec("INSERT INTO knowledge_documents VALUES ('bare', 'p', 'T', 'sop', 'x', 1)");
  auto listed = list_knowledge(db.repo(), "p");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, DbError::Kind::Sqlite);
  EXPECT_NE(listed.error().text.find("column 3"), std::string::npos) << listed.error().text;
}

}  // namespace
}  // namespace parlune::db
