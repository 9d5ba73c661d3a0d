/*
 * Runs the commands that rename, bookmark, correct, delete, search and export stored sessions. The
 * fixture seeds a profile p with two sessions, of which s has an interviewer line and an assistant
 * answer; the tests act on these and read the outcome back through other commands or plain SQL.
 * Successful renames, bookmarks and corrections raise a 'history-changed' event, which changes()
 * counts, while deletes and exports do not. A session can be neither corrected nor deleted while
 * its id is active or while it is being finalised.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/db_seed.h"
#include "support/settings_app.h"
#include "support/temp_database.h"

namespace parlune {
namespace {

using nlohmann::json;
using platform::CommandAnswer;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

// Leaves the details key out entirely when none are given, rather than writing null. The ordered
// object fixes the sequence code, messageId, details, since the body is kept as text.
CommandAnswer refused(std::string_view kind, std::string_view id, std::optional<std::string_view> details) {
  nlohmann::ordered_json error{{"code", kind}, {"messageId", id}};
  if (details) error["details"] = *details;
  return {CommandAnswer::Kind::Failure, error.dump()};
}
}  // namespace
}  // namespace parlune
namespace parlune::lib {
void PrintTo(const CommandAnswer& answer, std::ostream* out) {
  *out << static_cast<int>(answer.kind) << " " << answer.body;
}
}  // namespace parlune::lib
namespace parlune {
namespace {
CommandAnswer validation(std::string_view details) { return refused("Validation", "error.internal", details); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HistoryCommands : public ::testing::Test {
 protected:
  // Profile, sessions and messages are seeded in the order in which they refer to each other. The
  // larger number given to s puts it ahead of the other session in lists, which tests that use
  // index 0 or a fixed order rely on.
  void SetUp() override {
    test::seed_profile(app.db, "p");
    test::seed_session(app.db, "s", "p", 2000);
    test::seed_session(app.db, "other", "p", 1000);
    interviewer = test::seed_message(app.db, "s", 1, "interviewer", "halo");
    answer = test::seed_message(app.db, "s", 2, "assistant", "jawaban");
  }
  std::size_t changes() const { return app.events("history-changed").size(); }
  json body(const CommandAnswer& answer) { return json::parse(answer.body); }
  // The guard is held over both writes, so nobody who takes the lock sees the flag with the old
  // session id; it is released on return. The active session id is left alone.
  void finalize(const std::string& id) {
    auto status = app.sessions->status->lock();
    status->session_id = id;
    status->metrics.finalizing = true;
  }

  test::SettingsApp app;
  std::int64_t interviewer = 0;
  std::int64_t answer = 0;
};

// 240 letters and a space make 241 and are refused, and so is a search of one letter and 500
// spaces, which would trim to a single byte. Each limit is tried at its last accepted value and
// one past it. A case without a refusal text expects success.
TEST_F(HistoryCommands, LimitsCountTheTextAsReceived) {
  const std::string title_limit = "Isi judul maksimal 240 byte.";
  const std::string correction_limit = "Isi koreksi maksimal 16.000 byte.";
  const std::string search_limit = "Pencarian terlalu panjang.";
  const struct {
    const char* name;
    const char* command;
    json args;
    std::optional<std::string> refusal;
  } cases[] = {
      {"title 240", "session_rename", {{"sessionId", "s"}, {"title", std::string(240, 't')}}, {}},
      {"title 240 with a space",
       "session_rename",
       {{"sessionId", "s"}, {"title", std::string(240, 't') + " "}},
       title_limit},
      {"blank title", "session_rename", {{"sessionId", "s"}, {"title", " \t "}}, title_limit},
      {"correction 16000",
       "transcript_correct",
       {{"sessionId", "s"}, {"messageId", interviewer}, {"text", std::string(16000, 'c')}},
       {}},
      {"correction 16001",
       "transcript_correct",
       {{"sessionId", "s"}, {"messageId", interviewer}, {"text", std::string(16001, 'c')}},
       correction_limit},
      {"blank correction",
       "transcript_correct",
       {{"sessionId", "s"}, {"messageId", interviewer}, {"text", "  "}},
       correction_limit},
      {"search 500", "history_search", {{"query", {{"text", std::string(500, 'q')}}}}, {}},
      {"search 200 two-byte letters",
       "history_search",
       {{"query",
         {{"text",
           [] {
             std::string e;
             for (int i = 0; i < 200; ++i) e += "\xC3\xA9";
             return e;
           }()}}}},
       {}},
      {"search 501 of spaces", "history_search", {{"query", {{"text", "a" + std::string(500, ' ')}}}}, search_limit},
      {"offset 100000", "history_search", {{"query", {{"offset", 100000}}}}, {}},
      {"offset 100001", "history_search", {{"query", {{"offset", 100001}}}}, search_limit},
  };
  for (const auto& c : cases) {
    const auto answer = app.call(c.command, c.args);
    if (c.refusal) {
      EXPECT_EQ(answer, validation(*c.refusal)) << c.name;
    } else {
      EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << c.name << ": " << answer.body;
    }
  }
  // The accepted title came first and the refused ones after it, so a length of 240 also shows
  // that those wrote nothing. The same holds for the correction.
  EXPECT_EQ(app.db.scalar("SELECT length(title) FROM sessions WHERE id='s'"), 240);
  EXPECT_EQ(app.db.scalar("SELECT length(content) FROM messages WHERE id=" + std::to_string(interviewer)), 16000);
  // An offset past the last match gives an empty list, not an error.
  EXPECT_EQ(body(app.call("history_search", {{"query", {{"offset", 100000}}}})), json::array());
}

// Six successful calls give six events: repeating a bookmark and removing one that was never set
// count too.
TEST_F(HistoryCommands, EditsStoreTrimmedTextAndAnnounceEveryChange) {
  EXPECT_EQ(app.call("session_rename", {{"sessionId", "s"}, {"title", "  Interview Acme \n"}}), kNull);
  EXPECT_EQ(body(app.call("session_list", {{"profileId", "p"}}))[0]["title"], "Interview Acme");
  EXPECT_EQ(app.call("message_bookmark", {{"sessionId", "s"}, {"messageId", answer}, {"bookmarked", true}}), kNull);
  EXPECT_EQ(app.call("message_bookmark", {{"sessionId", "s"}, {"messageId", answer}, {"bookmarked", true}}), kNull);
  EXPECT_EQ(app.call("message_bookmark", {{"sessionId", "s"}, {"messageId", interviewer}, {"bookmarked", false}}),
            kNull);
  EXPECT_EQ(app.call("transcript_correct", {{"sessionId", "s"}, {"messageId", interviewer}, {"text", " Halo semua "}}),
            kNull);
  EXPECT_EQ(app.call("transcript_correct", {{"sessionId", "s"}, {"messageId", interviewer}, {"text", "Halo semua"}}),
            kNull);  // unchanged text: nothing written, still announced
  EXPECT_EQ(changes(), 6u);

  const auto details = body(app.call("session_details", {{"sessionId", "s"}}));
  EXPECT_EQ(details["bookmarkedMessageIds"], json::array({answer}));
  ASSERT_EQ(details["corrections"].size(), 1u);
  // The second correction equals the first one after trimming, so the revision stays at 1 and the
  // original is still the seeded text.
  EXPECT_EQ(details["corrections"][0]["originalText"], "halo");
  EXPECT_EQ(details["corrections"][0]["revision"], 1);
  EXPECT_EQ(body(app.call("session_messages", {{"sessionId", "s"}}))[0]["content"], "Halo semua");
}

// Each edit fails for its own reason: an unknown session, a message that belongs to s and not to
// the session named, and an assistant message, which is not transcribed speech.
TEST_F(HistoryCommands, FailedEditsAnnounceNothing) {
  EXPECT_EQ(app.call("session_rename", {{"sessionId", "nope"}, {"title", "x"}}),
            refused("NotFound", "error.not_found", "Sesi tidak ditemukan."));
  EXPECT_EQ(app.call("message_bookmark", {{"sessionId", "other"}, {"messageId", answer}, {"bookmarked", true}}),
            refused("NotFound", "error.not_found", "Pesan tidak ditemukan pada sesi ini."));
  EXPECT_EQ(app.call("transcript_correct", {{"sessionId", "s"}, {"messageId", answer}, {"text", "x"}}),
            refused("NotFound", "error.not_found", "Hanya teks transkripsi sesi ini yang dapat dikoreksi."));
  EXPECT_EQ(app.call("session_delete", {{"sessionId", "s"}}), kNull);  // a delete is never announced
  EXPECT_EQ(changes(), 0u);
  // Both seeded messages belong to s, so the delete has to take them along. Asking for details of
  // the deleted session then gives empty lists and not a refusal.
  EXPECT_EQ(app.db.scalar("SELECT COUNT(*) FROM messages"), 0);
  EXPECT_EQ(
      body(app.call("session_details", {{"sessionId", "s"}})),
      json::parse(R"({"sessionId":"s","bookmarkedMessageIds":[],"corrections":[],"items":[],"answerSources":[]})"));
}

TEST_F(HistoryCommands, TheLiveSessionCannotBeCorrectedOrDeleted) {
  const auto live = validation("Koreksi sesi aktif lewat overlay, atau akhiri sesi dahulu.");
  const auto active = refused("SessionActive", "error.session_active", std::nullopt);
  const auto correct = [&](const std::string& session, std::string text = "baru") {
    return app.call("transcript_correct", {{"sessionId", session}, {"messageId", interviewer}, {"text", text}});
  };
  {
    auto receiver = app.start_session("s");
    // The live-session check comes before the length check.
    EXPECT_EQ(correct("s", std::string(16001, 'x')), live);
    EXPECT_EQ(app.call("session_delete", {{"sessionId", "s"}}), active);
    // Another session is not protected.
    EXPECT_EQ(app.call("session_delete", {{"sessionId", "other"}}), kNull);
    // A rename of the running session is allowed.
    EXPECT_EQ(app.call("session_rename", {{"sessionId", "s"}, {"title", "t"}}), kNull);
  }
  // The stop has cleared the id, but the session is still being finalised.
  *app.sessions->active_session_id.lock() = std::nullopt;
  finalize("s");
  EXPECT_EQ(correct("s"), live);
  EXPECT_EQ(app.call("session_delete", {{"sessionId", "s"}}), active);
  // With the id cleared and the flag off, neither condition protects s any more. The correction
  // has to come before the delete, which removes the message.
  app.sessions->status->lock()->metrics.finalizing = false;
  EXPECT_EQ(correct("s"), kNull);
  EXPECT_EQ(app.call("session_delete", {{"sessionId", "s"}}), kNull);
}

TEST_F(HistoryCommands, SearchTrimsTheTermAndTakesTheModeFilter) {
  // The mode is stored as JSON text, with its quotes, while the filter below takes the bare word
  // meeting. This row also holds the company name that the search for acme finds.
  app.db.exec(
      "INSERT INTO session_context(session_id, mode, company_id, company_name, assistant_json) "
      "VALUES ('other', '\"meeting\"', NULL, 'Acme', '{}')");
  const auto ids = [&](json query) {
    std::vector<std::string> found;
    for (const auto& entry : body(app.call("history_search", {{"query", query}})))
      found.push_back(entry["session"]["id"]);
    return found;
  };
  // Blank text trims to nothing and then filters nothing. HALO finds halo, so case is ignored; in
  // the acme query null, false and offset 0 narrow nothing.
  EXPECT_EQ(ids({{"text", "   "}}), (std::vector<std::string>{"s", "other"}));
  EXPECT_EQ(ids({{"text", "  HALO "}}), (std::vector<std::string>{"s"}));
  EXPECT_EQ(ids({{"mode", "meeting"}}), (std::vector<std::string>{"other"}));
  EXPECT_EQ(ids({{"text", "acme"},
                 {"profileId", "p"},
                 {"companyId", nullptr},
                 {"mode", nullptr},
                 {"bookmarkedOnly", false},
                 {"offset", 0}}),
            (std::vector<std::string>{"other"}));
  EXPECT_EQ(app.call("history_search", {{"query", {{"mode", "unknown"}}}}).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(HistoryCommands, ExportGoesThroughTheSaveDialog) {
  test::TempFolder folder;
  const auto target = folder.path() / "out.md";
  // The file starts with text of its own, so that a write which did not cut it first could leave a
  // tail and fail the comparison.
  std::ofstream(target) << "old content that is longer than the new";
  auto& dialogs = app.app->memory().dialogs;
  using Outcome = platform::FileChoice::Outcome;
  // The four exports below take these answers in the order in which they are queued. The last path
  // lies in a folder that does not exist, so the dialog succeeds and the write fails.
  dialogs.queue_save_answer({Outcome::Path, target.string()});
  dialogs.queue_save_answer({Outcome::Cancelled, ""});
  dialogs.queue_save_answer({Outcome::NotAPath, ""});
  dialogs.queue_save_answer({Outcome::Path, (folder.path() / "missing" / "x.md").string()});

  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "s"}}), kNull);
  // session_export_md answers the Markdown as a JSON string, which has to be decoded before it can
  // be compared with the file.
  EXPECT_EQ(read_file(target),
            json::parse(app.call("session_export_md", {{"sessionId", "s"}}).body).get<std::string>());
  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "s"}}), refused("Cancelled", "error.cancelled", {}));
  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "s"}}),
            refused("ExportFailed", "error.invalid_file_path", {}));
  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "s"}}), refused("ExportFailed", "error.export_failed", {}));

  const auto requests = dialogs.save_requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].window, "settings");
  EXPECT_EQ(requests[0].proposed_name, "quarel-session.md");
  ASSERT_EQ(requests[0].filters.size(), 1u);
  EXPECT_EQ(requests[0].filters[0].name, "Markdown");
  EXPECT_EQ(requests[0].filters[0].extensions, std::vector<std::string>{"md"});

  // Refused sessions never open the dialog.
  test::seed_session(app.db, "quiet", "p", 10, false);
  // The session is checked before the dialog opens, so the count of requests stays at four
  // although no queued answer is left. The details carry the session id.
  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "quiet"}}),
            refused("NotSaved", "error.session_not_saved", "quiet"));
  EXPECT_EQ(app.call("session_export_file", {{"sessionId", "gone"}}),
            refused("NotFound", "error.session_not_found", "gone"));
  EXPECT_EQ(dialogs.save_requests().size(), 4u);
  EXPECT_EQ(changes(), 0u);
}

}  // namespace
}  // namespace parlune
