/*
 * Exercises the session history on small hand-made databases: searching and filtering, paging, the
 * details of one session, renaming, and reading the query record from JSON. The fixture writes
 * sessions with chosen start times and reduces search results to ids, so an expected list states
 * both which sessions match and their order, newest first. Messages, bookmarks and corrections are
 * added through the same repository calls whose effects the searches and details then read back.
 */
#include "db/productivity/history.h"

#include <gtest/gtest.h>

#include "db/productivity/meeting_items.h"
#include "db/productivity/session_notes.h"
#include "db/stored_json.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using assistant::AssistantMode;

class HistoryTest : public ::testing::Test {
 protected:
  // Sessions with a company name refer to this row by its id, so it has to exist before session()
  // is called.
  void SetUp() override { db.exec("INSERT INTO companies VALUES ('acme', '{}', 1, 1)"); }

  // Adds a session, and its profile on first use. The context row is written only when a mode is
  // given: without one there is no context at all, and a company name passed alone would be
  // dropped.
  void session(const std::string& id, const std::string& profile, std::int64_t started_at,
               std::optional<AssistantMode> mode = std::nullopt, std::string company_name = "") {
    // Several sessions can share a profile, so it is seeded only if it isn't there yet.
    if (db.scalar("SELECT COUNT(*) FROM profiles WHERE id = '" + profile + "'") == 0) test::seed_profile(db, profile);
    test::seed_session(db, id, profile, started_at);
    if (mode) {
      std::optional<std::string> company;
      // The company id is set only together with a name; a mode without a name stores a context
      // that belongs to no company.
      if (!company_name.empty()) company = "acme";
      ASSERT_TRUE(save_session_context(db.repo(), id, to_stored_json(*mode), company, company_name, "{}"));
    }
  }
  std::vector<std::string> search(std::string text, std::optional<std::string> profile = std::nullopt,
                                  std::optional<std::string> company = std::nullopt,
                                  std::optional<AssistantMode> mode = std::nullopt, bool bookmarked = false,
                                  std::uint32_t offset = 0) {
    std::optional<std::string> stored_mode;
    // Modes are stored as JSON text, so the filter has to be encoded in the same way to compare
    // equal.
    if (mode) stored_mode = to_stored_json(*mode);
    auto found = search_history(db.repo(), std::move(text), std::move(profile), std::move(company),
                                std::move(stored_mode), bookmarked, offset);
    // The error is read only when the check fails, because the streamed message isn't evaluated
    // otherwise.
    EXPECT_TRUE(found) << display(found.error());
    std::vector<std::string> ids;
    for (const auto& entry : *found) ids.push_back(entry.session.id);
    return ids;
  }
  test::TempDatabase db;
};

TEST_F(HistoryTest, AnEmptyQueryPagesThroughAllSessionsNewestFirst) {
  // Two sessions share each start time: i = 148 and 149 both get 1000 + 74 = 1074, and i = 0 and 1
  // both get 1000. With ids ascending inside a pair, the full list begins with s1148 and ends with
  // s1001.
  for (int i = 0; i < 150; ++i) session("s" + std::to_string(1000 + i), i % 2 ? "p" : "q", 1000 + i / 2);
  // Text made only of spaces is trimmed to the empty query and matches every session.
  auto first = search("  ");
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(first[0], "s1148");  // started at 1074 with s1149; ids ascend within a start
  EXPECT_EQ(first[1], "s1149");
  // Offset 100 skips the first page and leaves 150 - 100 = 50 sessions.
  auto second = search("", std::nullopt, std::nullopt, std::nullopt, false, 100);
  ASSERT_EQ(second.size(), 50u);
  EXPECT_EQ(second.back(), "s1001");
}

TEST_F(HistoryTest, TextMatchesTitleProfileNameCompanyOrAnyMessage) {
  // Start times fall from 5 to 1, which fixes the expected order. Each of the first four sessions
  // has the word in a different place, and the last has it nowhere.
  session("by-title", "p", 5);
  db.exec("UPDATE sessions SET title = 'Call with RANI' WHERE id = 'by-title'");
  session("by-profile", "rani-profile", 4);
  db.exec("UPDATE profiles SET name = 'rani' WHERE id = 'rani-profile'");
  // The name is found in the session's own context; the company row seeded in SetUp holds only an
  // empty JSON object.
  session("by-company", "p", 3, AssistantMode::meeting, "Rani Corp");
  session("by-answer", "p", 2);
  test::seed_message(db, "by-answer", 1, "assistant", "ask Rani later");
  session("unrelated", "p", 1);
  test::seed_message(db, "unrelated", 1, "interviewer", "nothing here");

  // Outer spaces and the line break are trimmed before matching; otherwise none of these texts
  // would contain the query.
  EXPECT_EQ(search("  Rani \n"), (std::vector<std::string>{"by-title", "by-profile", "by-company", "by-answer"}));
}

TEST_F(HistoryTest, TextIsLiteralAndFoldsOnlyAsciiLetters) {
  session("percent", "p", 3);
  db.exec("UPDATE sessions SET title = 'Growth 50% plan' WHERE id = 'percent'");
  session("underscore", "p", 2);
  db.exec("UPDATE sessions SET title = 'snake_case' WHERE id = 'underscore'");
  session("accent", "p", 1);
  db.exec("UPDATE sessions SET title = '\xC3\x89lan' WHERE id = 'accent'");  // Élan

  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  // Each text must occur as a plain substring. As a LIKE pattern "5%" would match "50% plan" and
  // "_" would match any title; here the first finds nothing and the second only the title with an
  // underscore. "LAN" finds "plan" and the last three letters of "Élan", in order of start time.
  const Case cases[] = {
      {"50%", {"percent"}},           {"0% p", {"percent"}},  {"5%", {}},
      {"e_c", {"underscore"}},        {"e_", {"underscore"}}, {"_", {"underscore"}},
      {"\xC3\x89lan", {"accent"}},    {"\xC3\xA9lan", {}},  // é does not fold to É
      {"LAN", {"percent", "accent"}},                       // ASCII letters fold both ways
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.text), c.found) << c.text;
}

TEST_F(HistoryTest, FiltersByProfileCompanyModeAndBookmarks) {
  session("no-context", "p", 4);
  session("meeting-acme", "p", 3, AssistantMode::meeting, "Acme");
  session("interview", "q", 2, AssistantMode::interview);
  // Two bookmarks in one session check that the filter lists the session once while its count says
  // 2.
  const auto marked = test::seed_message(db, "interview", 1, "assistant", "x");
  test::seed_message(db, "interview", 2, "assistant", "y");
  ASSERT_TRUE(set_message_bookmark(db.repo(), "interview", marked, true));
  // Ids are handed out in sequence, so the message seeded right after this one is marked + 1.
  ASSERT_TRUE(set_message_bookmark(db.repo(), "interview", marked + 1, true));

  EXPECT_EQ(search("", "p"), (std::vector<std::string>{"no-context", "meeting-acme"}));
  EXPECT_EQ(search("", std::nullopt, "acme"), std::vector<std::string>{"meeting-acme"});
  EXPECT_EQ(search("", std::nullopt, std::nullopt, AssistantMode::interview), std::vector<std::string>{"interview"});
  EXPECT_EQ(search("", std::nullopt, std::nullopt, std::nullopt, true), std::vector<std::string>{"interview"});
  EXPECT_EQ(search("no-context", "p"), std::vector<std::string>{"no-context"});  // the title is the id

  auto entries = *search_history(db.repo(), "", std::nullopt, std::nullopt, std::nullopt, false, 0);
  ASSERT_EQ(entries.size(), 3u);
  // Entry 0 has no context row: the company name comes back as an empty string and the mode as no
  // value.
  EXPECT_EQ(entries[0].companyName, "");
  EXPECT_EQ(entries[0].mode, std::nullopt);
  EXPECT_EQ(entries[0].profileName, "Profile p");
  EXPECT_EQ(entries[1].companyName, "Acme");
  EXPECT_EQ(entries[1].mode, AssistantMode::meeting);
  EXPECT_EQ(entries[2].bookmarkCount, 2u);

  // The bare word lacks the quotes of JSON text and can't be decoded. The session must stay in the
  // list with its mode empty, so one bad value doesn't hide it or fail the page.
  db.exec("UPDATE session_context SET mode = 'meeting' WHERE session_id = 'meeting-acme'");
  auto unreadable = *search_history(db.repo(), "", std::nullopt, std::nullopt, std::nullopt, false, 0);
  EXPECT_EQ(unreadable[1].session.id, "meeting-acme");
  EXPECT_EQ(unreadable[1].mode, std::nullopt);
}

TEST_F(HistoryTest, DetailsGatherBookmarksCorrectionsItemsAndSources) {
  session("s", "p", 1);
  const auto spoken = test::seed_message(db, "s", 1, "interviewer", "hello");
  const auto answer = test::seed_message(db, "s", 1, "assistant", "hi");
  ASSERT_TRUE(set_message_bookmark(db.repo(), "s", answer, true));
  ASSERT_TRUE(correct_transcript(db.repo(), "s", spoken, "hallo"));
  productivity::MeetingItem first;
  // The ids sort opposite to the order of saving, so the check on items below would fail if they
  // were returned by id.
  first.id = "z-first";
  first.sessionId = "s";
  first.text = "First";
  productivity::MeetingItem second = first;
  second.id = "a-second";
  second.text = "Second";
  ASSERT_TRUE(save_meeting_items(db.repo(), first, false));
  ASSERT_TRUE(save_meeting_items(db.repo(), second, false));
  // Saving under an existing id replaces the text and adds no second item, so the details still
  // hold two, with this one first.
  first.text = "First, edited";
  ASSERT_TRUE(save_meeting_items(db.repo(), first, false));  // keeps its place
  const std::vector<knowledge::RetrievedPassage> sources = {{"D1", "doc", "Doc", "excerpt", 2}};
  ASSERT_TRUE(save_answer_sources(db.repo(), answer, to_stored_json(sources)));

  // One call gathers what the separate saves above wrote, each part tied to the message or session
  // it belongs to.
  auto details = *load_session_details(db.repo(), "s");
  EXPECT_EQ(details.sessionId, "s");
  EXPECT_EQ(details.bookmarkedMessageIds, std::vector<std::int64_t>{answer});
  ASSERT_EQ(details.corrections.size(), 1u);
  // The correction keeps the text as it was before the change, and the first correction has
  // revision 1.
  EXPECT_EQ(details.corrections[0].originalText, "hello");
  EXPECT_EQ(details.corrections[0].revision, 1u);
  ASSERT_EQ(details.items.size(), 2u);
  EXPECT_EQ(details.items[0], first);
  EXPECT_EQ(details.items[1].id, "a-second");
  ASSERT_EQ(details.answerSources.size(), 1u);
  EXPECT_EQ(details.answerSources[0], (AnswerSources{answer, sources}));

  // An unknown session isn't an error: it gives empty details that carry the id asked for.
  SessionDetails nothing;
  nothing.sessionId = "unknown";
  EXPECT_EQ(*load_session_details(db.repo(), "unknown"), nothing);
  // Malformed stored sources fail the whole load instead of being left out, unlike an unreadable
  // mode in the search.
  db.exec("UPDATE answer_sources SET payload = '{'");
  EXPECT_EQ(load_session_details(db.repo(), "s").error(), DbError::not_found("Data tersimpan tidak valid."));
}

TEST_F(HistoryTest, RenameNeedsAnExistingSession) {
  session("s", "p", 1);
  ASSERT_TRUE(rename_session(db.repo(), "s", "New title"));
  ASSERT_TRUE(rename_session(db.repo(), "s", "New title"));  // unchanged still counts as a change
  // The lowercase query finds "New title" because ASCII letters fold.
  EXPECT_EQ(search("new title"), std::vector<std::string>{"s"});
  // A rename that matches no session is reported as not found rather than passing as a success
  // without effect.
  EXPECT_EQ(rename_session(db.repo(), "missing", "x").error(), DbError::not_found("Sesi tidak ditemukan."));
}

TEST(HistoryQueryRecord, EveryKeyMayBeAbsent) {
  using records::from_json_text;
  EXPECT_EQ(*from_json_text<HistoryQuery>("{}"), HistoryQuery{});
  HistoryQuery short_array;
  // The record can also be read from an array by position, and a short one leaves the remaining
  // fields at their defaults.
  short_array.text = "a";
  short_array.profileId = "p";
  EXPECT_EQ(*from_json_text<HistoryQuery>(R"(["a", "p"])"), short_array);
  // The unknown key "x" is ignored in an object.
  auto full = from_json_text<HistoryQuery>(R"({"mode":"meeting","bookmarkedOnly":true,"offset":100,"x":1})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->mode, AssistantMode::meeting);
  EXPECT_EQ(full->offset, 100u);
  // The text may be absent but not null; a negative offset is refused because the field is
  // unsigned; and an array with a seventh element is too long for the six fields.
  EXPECT_FALSE(from_json_text<HistoryQuery>(R"({"text":null})"));
  EXPECT_FALSE(from_json_text<HistoryQuery>(R"({"offset":-1})"));
  EXPECT_FALSE(from_json_text<HistoryQuery>(R"(["", null, null, null, false, 0, 1])"));
}

}  // namespace
}  // namespace parlune::db
