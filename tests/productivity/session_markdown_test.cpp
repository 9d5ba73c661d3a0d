/*
 * Fixes the exact Markdown a session is exported as, then checks that a Markdown parser reads the
 * intended structure from it. The first two tests build records by hand and call session_markdown
 * directly, so they need no database. The last test seeds a temporary database and goes through
 * render_session_markdown, which looks the session up by id and refuses it when it is unknown or
 * unsaved.
 */
#include "productivity/session_markdown.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/db_seed.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::productivity {
namespace {

db::SessionRecord session(std::optional<std::int64_t> ended = std::nullopt, bool interrupted = false) {
  return db::SessionRecord{"s", "p", "Interview Acme", true, interrupted, 1767258000500, ended};
}

// Leaves the timings unset. A test fills in just the ones it wants to see, and a message without
// them gets no italic timing line.
db::MessageRecord message(std::int64_t id, std::uint32_t turn, std::string role, std::string content) {
  db::MessageRecord m;
  m.id = id;
  m.sessionId = "s";
  m.turnSeq = turn;
  m.role = std::move(role);
  m.content = std::move(content);
  return m;
}

MeetingItem item(MeetingItemKind kind, std::string text, bool done, bool reviewed, std::string owner = "",
                 std::string due = "") {
  MeetingItem i;
  i.id = "i";
  i.sessionId = "s";
  i.kind = kind;
  i.text = std::move(text);
  i.owner = std::move(owner);
  i.dueDate = std::move(due);
  i.done = done;
  i.reviewed = reviewed;
  return i;
}

TEST(SessionMarkdown, HeadingBlockGoldens) {
  const db::SessionDetails none{"s", {}, {}, {}, {}};
  // Without an end time the Ended line is left out rather than printed empty.
  EXPECT_EQ(session_markdown(session(), none, {}), "# Interview Acme\n\nStarted: 1767258000500\n\n");
  EXPECT_EQ(session_markdown(session(1767258600000, true), none, {}),
            "# Interview Acme\n\nStarted: 1767258000500\nEnded: 1767258600000\n"
            "Status: interrupted session; only previously saved text was recovered. Ended is the last saved "
            "activity, not a verified stop time.\n\n");
}

TEST(SessionMarkdown, MessagesTimingsCorrectionsSourcesAndItems) {
  auto asked = message(1, 1, "interviewer", "\n\n  Ceritakan proyek Anda.  \n");
  auto answered = message(2, 1, "assistant", "Saya memimpin migrasi [D1].");
  answered.ttftMs = 320;
  answered.totalMs = 1800;
  auto spoken = message(3, 2, "candidate", "Baik");
  spoken.sttMs = 90;
  // AnswerSources refers to message id 2, not to turn 2: its excerpt appears below the assistant's
  // answer, which belongs to turn 1.
  const db::SessionDetails details{
      "s",
      {2},
      {db::TranscriptCorrection{1, " ceritakan proyek ", 2, 5}},
      {item(MeetingItemKind::action, "Kirim deck", true, true),
       item(MeetingItemKind::question, "Anggaran?", false, false, "Rina", "Jumat")},
      {db::AnswerSources{2, {{"D1", "doc", "Catatan migrasi", "Kami pindah ke Postgres.", 3}}}}};
  const auto markdown = session_markdown(session(), details, {asked, answered, spoken});
  // Message text is trimmed, but the original text kept by a correction is not. An empty owner or
  // due date still leaves its label, followed by nothing.
  EXPECT_EQ(markdown,
            "# Interview Acme\n\nStarted: 1767258000500\n\n"
            "### Turn 1 \u2014 interviewer\n"
            "Ceritakan proyek Anda.\n\n"
            "Teks asli (revisi 2):\n\n ceritakan proyek \n\n"
            "### Turn 1 \u2014 assistant\n"
            "*TTFT: 320ms | Total: 1800ms*\n\n"
            "Saya memimpin migrasi [D1].\n\n"
            "[D1] Catatan migrasi \u00B7 potongan 3\n\nKami pindah ke Postgres.\n\n"
            "### Turn 2 \u2014 candidate\n"
            "*STT: 90ms*\n\n"
            "Baik\n\n"
            "## Hasil rapat\n\n"
            "- [x] Tugas: Kirim deck \u00B7 ditinjau\n"
            "  Penanggung jawab:  \u00B7 Tenggat: \n"
            "- [ ] Pertanyaan terbuka: Anggaran? \u00B7 saran AI, belum ditinjau\n"
            "  Penanggung jawab: Rina \u00B7 Tenggat: Jumat\n");

  // A Markdown reader sees the structure the page and other tools expect.
  test::TempFolder folder;
  const auto file = folder.path() / "session.md";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before cmark opens it.
  std::ofstream(file) << markdown;
  const auto xml = test::program_output({"cmark", "-t", "xml", file.string()});
  ASSERT_TRUE(xml);
  const auto count = [&](std::string_view needle) {
    std::size_t n = 0;
    for (auto at = xml->find(needle); at != std::string::npos; at = xml->find(needle, at + 1)) ++n;
    return n;
  };
  // One heading is the title, three are messages and one opens the items section; the two
  // emphasised spans are the timing lines. The indented owner line stays inside its item, so both
  // items form one list.
  EXPECT_EQ(count("<heading level=\"1\">"), 1u);
  EXPECT_EQ(count("<heading level=\"3\">"), 3u);
  EXPECT_EQ(count("<heading level=\"2\">"), 1u);
  EXPECT_EQ(count("<emph>"), 2u);
  EXPECT_EQ(count("<list type=\"bullet\""), 1u);
  EXPECT_EQ(count("<item>"), 2u);
  EXPECT_NE(xml->find("<text xml:space=\"preserve\">Hasil rapat</text>"), std::string::npos);
}

TEST(RenderSessionMarkdown, RefusesUnknownAndUnsavedSessions) {
  test::TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "q", "p", 1, false);
  // Stored content makes no difference: the session has an item and is still refused as unsaved.
  db.exec("INSERT INTO meeting_items(id, session_id, fingerprint, payload) VALUES ('i', 'q', 'f', '{}')");
  const auto unsaved = render_session_markdown(db.repo(), "q");
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error(), lib::detailed_error(lib::ErrorKind::NotSaved, "error.session_not_saved", "q"));
  const auto unknown = render_session_markdown(db.repo(), "x");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), lib::detailed_error(lib::ErrorKind::NotFound, "error.session_not_found", "x"));
}

}  // namespace
}  // namespace parlune::productivity
