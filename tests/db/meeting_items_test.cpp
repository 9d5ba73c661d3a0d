/*
 * Checks how items noted in a meeting are stored, deduplicated, completed and listed. Saves come
 * in two modes chosen by the last argument: true for suggestions, which are dropped silently when
 * already known, and false for user saves, which update in place or fail. Both modes go through
 * the same checks on session, references and the item limit. Completing an item and listing open
 * ones then depend on its kind, its reviewed flag and its session.
 */
#include "db/productivity/meeting_items.h"

#include <gtest/gtest.h>

#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using productivity::MeetingItem;
using productivity::MeetingItemKind;

// Items start out reviewed and not done, as actions of session s, so a test only has to change the
// property it is about.
MeetingItem item(std::string id, std::string text, MeetingItemKind kind = MeetingItemKind::action,
                 std::string session = "s") {
  MeetingItem i;
  i.id = std::move(id);
  i.sessionId = std::move(session);
  i.kind = kind;
  i.text = std::move(text);
  i.reviewed = true;
  i.updatedAt = 10;
  return i;
}

// Sets up the sessions that the refusals need: s with a transcript, other with the same profile,
// quiet with its last seed argument false so that no text is kept, and of-q under the second
// profile.
class MeetingItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
    test::seed_session(db, "s", "p");
    test::seed_session(db, "other", "p");
    test::seed_session(db, "quiet", "p", 1000, false);
    test::seed_session(db, "of-q", "q");
    // Turn 1 has a spoken line and turn 2 only an assistant answer; the reference test relies on
    // this difference.
    test::seed_message(db, "s", 1, "interviewer", "hello");
    test::seed_message(db, "s", 2, "assistant", "answer only");
  }
  std::int64_t count(const std::string& session = "s") {
    return db.scalar("SELECT COUNT(*) FROM meeting_items WHERE session_id = '" + session + "'");
  }
  test::TempDatabase db;
};

TEST(MeetingItemFingerprint, KindAndNormalisedText) {
  // Outer whitespace goes, inner runs including the line break become one space, and letters are
  // lowered, so " Kirim\n   Deck " gives "kirim deck" after the kind prefix.
  EXPECT_EQ(meeting_item_fingerprint(item("a", " Kirim\n   Deck ")), "Action:kirim deck");
  // Lowering must also work outside ASCII: the bytes C3 89 become C3 A9. The letter after the
  // escape must not be a hex digit, or it would be read as part of the escape; T and t are not.
  EXPECT_EQ(meeting_item_fingerprint(item("a", "\xC3\x89TAPE", MeetingItemKind::decision)), "Decision:\xC3\xA9tape");
  EXPECT_EQ(meeting_item_fingerprint(item("a", "Why?", MeetingItemKind::question)), "Question:why?");
}

TEST_F(MeetingItemsTest, SuggestionsAreDroppedWhenTheirIdOrFingerprintIsKnown) {
  ASSERT_TRUE(save_meeting_items(db.repo(), item("a", "Kirim deck"), true));
  ASSERT_TRUE(save_meeting_items(db.repo(), item("b", "  KIRIM   deck "), true));
  // This text is new, but the id a is taken, so the suggestion is dropped and does not overwrite
  // the stored item. The call still reports success.
  ASSERT_TRUE(save_meeting_items(db.repo(), item("a", "Something else"), true));
  EXPECT_EQ(count(), 1);
  // The same text as a decision has another prefix in its fingerprint, so it counts as a different
  // item.
  ASSERT_TRUE(save_meeting_items(db.repo(), item("c", "Kirim deck", MeetingItemKind::decision), true));
  EXPECT_EQ(count(), 2);
}

TEST_F(MeetingItemsTest, UserSavesUpdateInPlaceAndKeepTheFirstFingerprint) {
  ASSERT_TRUE(save_meeting_items(db.repo(), item("a", "Kirim deck"), false));
  ASSERT_TRUE(save_meeting_items(db.repo(), item("b", "Book room"), false));
  // A new id with a known fingerprint is an error for a user save, where a suggestion would be
  // ignored without one.
  auto duplicate = save_meeting_items(db.repo(), item("c", "kirim DECK"), false);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().kind, DbError::Kind::Sqlite);

  ASSERT_TRUE(save_meeting_items(db.repo(), item("b", "Kirim deck"), false));  // an edit may match another item
  // Item b now reads "Kirim deck" but keeps the fingerprint of its first text. This is why the
  // edit does not collide with item a.
  EXPECT_EQ(db.scalar("SELECT fingerprint = 'Action:book room' FROM meeting_items WHERE id = 'b'"), 1);
  // A later suggestion is compared with the text first stored.
  ASSERT_TRUE(save_meeting_items(db.repo(), item("d", "Book room"), true));
  // Still two items: the suggestion d matched b's old fingerprint and was dropped.
  EXPECT_EQ(count(), 2);

  // The id a already belongs to session s, so saving it under another session is refused instead
  // of moving it.
  EXPECT_EQ(save_meeting_items(db.repo(), item("a", "Moved", MeetingItemKind::action, "other"), false).error(),
            DbError::not_found("Item milik sesi lain."));
}

TEST_F(MeetingItemsTest, TheSessionAndTheReferencesAreChecked) {
  struct Case {
    const char* name;
    MeetingItem item;
    const char* refusal;  // none: stored
  };
  auto with_refs = [](std::vector<std::uint32_t> refs) {
    MeetingItem i = item("r", "Referenced");
    i.references = std::move(refs);
    return i;
  };
  // With references {1, 2} the whole item is refused although turn 1 alone would pass: one bad
  // reference is enough.
  const Case cases[] = {
      {"a session without its transcript", item("x", "t", MeetingItemKind::action, "quiet"),
       "Item rapat memerlukan sesi dengan penyimpanan teks aktif."},
      {"an unknown session", item("x", "t", MeetingItemKind::action, "nope"),
       "Item rapat memerlukan sesi dengan penyimpanan teks aktif."},
      {"a turn with only an answer", with_refs({1, 2}), "Rujukan transkrip bukan milik sesi ini."},
      {"an unknown turn", with_refs({7}), "Rujukan transkrip bukan milik sesi ini."},
      {"a transcript turn", with_refs({1}), nullptr},
      {"no references", item("n", "Free"), nullptr},
  };
  for (const Case& c : cases) {
    // The suggestion mode runs first, so an accepted item is inserted on the first pass and
    // updated on the second, while refused ones must fail both times with the same message.
    for (bool only_if_new : {true, false}) {
      auto saved = save_meeting_items(db.repo(), c.item, only_if_new);
      if (c.refusal) {
        EXPECT_EQ(saved.error(), DbError::not_found(c.refusal)) << c.name;
      } else {
        EXPECT_TRUE(saved) << c.name;
      }
    }
  }
  // Only r and n were stored, once each, despite being saved twice.
  EXPECT_EQ(count(), 2);
}

TEST_F(MeetingItemsTest, ASessionHoldsAtMostFiveHundredItems) {
  // Both id and text vary with the number: equal texts would give equal fingerprints and fail
  // before the limit is reached.
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(save_meeting_items(db.repo(), item("i" + std::to_string(i), "Task " + std::to_string(i)), false));
  }
  EXPECT_EQ(save_meeting_items(db.repo(), item("new", "One more"), false).error(),
            DbError::not_found("Batas 500 item rapat tercapai."));
  EXPECT_EQ(save_meeting_items(db.repo(), item("new", "One more"), true).error(),
            DbError::not_found("Batas 500 item rapat tercapai."));
  // The session is full, but i7 exists, so this is an update and needs no free place. The save
  // after it shows that the limit counts per session.
  EXPECT_TRUE(save_meeting_items(db.repo(), item("i7", "Changed text"), false));
  EXPECT_TRUE(save_meeting_items(db.repo(), item("x", "Elsewhere", MeetingItemKind::action, "other"), false));
}

TEST_F(MeetingItemsTest, CompletingSetsDoneInPlaceOnlyForConfirmedActions) {
  ASSERT_TRUE(save_meeting_items(db.repo(), item("a", "Act"), false));
  MeetingItem unconfirmed = item("u", "Maybe");
  unconfirmed.reviewed = false;
  ASSERT_TRUE(save_meeting_items(db.repo(), unconfirmed, true));
  ASSERT_TRUE(save_meeting_items(db.repo(), item("d", "Decided", MeetingItemKind::decision), false));

  // An unconfirmed action, a decision, an action asked for under the wrong session and an unknown
  // id all get the same answer, so the caller cannot tell them apart.
  for (auto [session, id] : {std::pair{"s", "u"}, {"s", "d"}, {"other", "a"}, {"s", "missing"}}) {
    EXPECT_EQ(complete_meeting_action(db.repo(), session, id).error(),
              DbError::not_found("Tindak lanjut tidak ditemukan."))
        << id;
  }
  ASSERT_TRUE(complete_meeting_action(db.repo(), "s", "a"));
  // Completing an action that is already done succeeds again.
  ASSERT_TRUE(complete_meeting_action(db.repo(), "s", "a"));
  auto c = db.side_connection();
  // Compares the raw payload, including its key order. Only done has changed: updatedAt is still
  // 10, so completing an action does not make it newer in lists.
  EXPECT_EQ(**c.query_first("SELECT payload FROM meeting_items WHERE id = 'a'", [](Row& r) { return r.text(0); }),
            R"({"id":"a","sessionId":"s","kind":"action","text":"Act","owner":"","dueDate":"","done":true,)"
            R"("reviewed":true,"references":[],"updatedAt":10})");

  ASSERT_TRUE(delete_meeting_item(db.repo(), "other", "a"));  // the wrong session deletes nothing
  // Items a, u and d are all still there; only a delete with the right session removes a.
  EXPECT_EQ(count(), 3);
  ASSERT_TRUE(delete_meeting_item(db.repo(), "s", "a"));
  ASSERT_TRUE(delete_meeting_item(db.repo(), "s", "unknown"));
  EXPECT_EQ(count(), 2);
}

TEST_F(MeetingItemsTest, OpenActionsAreTheNewestConfirmedActionsNotDone) {
  auto open = [&](std::string id, std::int64_t updated_at, std::string session = "s") {
    MeetingItem i = item(id, "Task " + id, MeetingItemKind::action, std::move(session));
    i.updatedAt = updated_at;
    return i;
  };
  // Times run from 1000 for o0 to 1149 for o149, more items than one list returns.
  for (int i = 0; i < 150; ++i)
    ASSERT_TRUE(save_meeting_items(db.repo(), open("o" + std::to_string(i), 1000 + i), false));
  ASSERT_TRUE(save_meeting_items(db.repo(), open("tie-b", 2000), false));
  ASSERT_TRUE(save_meeting_items(db.repo(), open("tie-a", 2000), false));
  ASSERT_TRUE(save_meeting_items(db.repo(), open("of-q", 5000, "of-q"), false));
  // The three items to leave out carry the latest times, so they would head the list if a filter
  // failed to remove them.
  MeetingItem done = open("done", 9000);
  done.done = true;
  MeetingItem unconfirmed = open("unconfirmed", 9001);
  unconfirmed.reviewed = false;
  MeetingItem decision = open("decision", 9002);
  decision.kind = MeetingItemKind::decision;
  for (const auto& left_out : {done, unconfirmed, decision})
    ASSERT_TRUE(save_meeting_items(db.repo(), left_out, false));

  auto all = *list_open_actions(db.repo(), std::nullopt);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all[0].item.id, "of-q");
  EXPECT_EQ(all[0].session.id, "of-q");
  EXPECT_EQ(all[1].item.id, "tie-a");
  EXPECT_EQ(all[2].item.id, "tie-b");
  EXPECT_EQ(all[3].item.id, "o149");
  // One item of q and the two tied ones take the first three places, leaving 97 of the hundred for
  // the series: o149 down to o53.
  EXPECT_EQ(all[99].item.id, "o53");

  auto of_p = *list_open_actions(db.repo(), "p");
  EXPECT_EQ(of_p.size(), 100u);
  EXPECT_EQ(of_p[0].item.id, "tie-a");
  EXPECT_EQ(of_p[0].session.profileId, "p");
  EXPECT_EQ(list_open_actions(db.repo(), "q")->size(), 1u);

  // A number in place of the text makes one payload unreadable, and the whole list fails rather
  // than skipping that item.
  db.exec("UPDATE meeting_items SET payload = json_set(payload, '$.text', 7) WHERE id = 'of-q'");
  EXPECT_EQ(list_open_actions(db.repo(), std::nullopt).error(), DbError::not_found("Data tersimpan tidak valid."));
}

}  // namespace
}  // namespace parlune::db
