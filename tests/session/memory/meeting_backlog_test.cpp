/*
 * Tests the store of transcript lines that wait to be folded into a running meeting summary. Lines
 * enter through summary_backlog_stop and can be changed later by apply_memory_correction.
 * previous_summary_block builds the request text and returns the number of the newest line in it;
 * that number must be handed to previous_answer_block, which stores the new summary and removes
 * just the lines it covers. total_bytes always has to equal the summed size of the line texts,
 * since the size limit is judged by it.
 */
#include "session/memory/meeting_backlog.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

using audio::CaptureKind;

// A backlog of lines of exactly `bytes` bytes each, as [T1] System audio: xxx…
MeetingBacklog backlog_of(std::initializer_list<std::size_t> line_bytes) {
  MeetingBacklog backlog;
  std::uint32_t turn = 1;
  for (const std::size_t bytes : line_bytes) {
    // The same prefix the backlog puts before each line. It is 19 bytes for turn 1, so a
    // 40000-byte line needs 39981 filler characters. A requested size below the prefix length
    // would wrap around in the unsigned subtraction.
    const std::string prefix = "[T" + std::to_string(turn) + "] System audio: ";
    // EXPECT instead of ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(
        summary_backlog_stop(backlog, CaptureKind::Loopback, std::string(bytes - prefix.size(), 'x'), false, turn));
    ++turn;
  }
  return backlog;
}

// Line numbers run on by themselves and are independent of the turn: both lines belong to turn 4
// but are numbered 1 and 2.
TEST(MeetingBacklog, LinesAreNumberedAndLabelledByChannel) {
  MeetingBacklog backlog;
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Loopback, "Welcome all", false, 4));
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Mic, "Thanks", false, 4));
  ASSERT_EQ(backlog.lines.size(), 2u);
  EXPECT_EQ(backlog.lines[0].number, 1u);
  EXPECT_EQ(backlog.lines[0].text, "[T4] System audio: Welcome all");
  EXPECT_EQ(backlog.lines[1].number, 2u);
  EXPECT_EQ(backlog.lines[1].text, "[T4] Microphone: Thanks");
  EXPECT_EQ(backlog.total_bytes, 30u + 23u);
}

// 95950 + 100 = 96050 bytes is over the limit of 96000. Without permission to drop, the line is
// rejected and the backlog stays as it was. With it, removing the first 40000-byte line is enough
// and leaves 56050 bytes.
TEST(MeetingBacklog, AFullBacklogFailsOrDropsItsOldestLines) {
  struct Case {
    bool drop_allowed;
    bool succeeds;
    std::size_t lines_left;
  };
  const Case cases[] = {{false, false, 3}, {true, true, 3}};  // dropping: two old lines and the new one
  for (const auto& c : cases) {
    MeetingBacklog backlog = backlog_of({40000, 40000, 15950});  // 95950 bytes
    const std::string text(100 - std::string("[T9] System audio: ").size(), 'y');
    const auto result = summary_backlog_stop(backlog, CaptureKind::Loopback, text, c.drop_allowed, 9);
    ASSERT_EQ(result.has_value(), c.succeeds);
    EXPECT_EQ(backlog.lines.size(), c.lines_left);
    if (c.succeeds) {
      EXPECT_TRUE(result->dropped_old_lines);
      EXPECT_EQ(backlog.total_bytes, 40000u + 15950u + 100u);
      // Numbers are not reused or shifted after a drop; a request already under way refers to
      // lines by number.
      EXPECT_EQ(backlog.lines.back().number, 4u);
    } else {
      EXPECT_EQ(result.error(), BacklogError::Stalled);
      EXPECT_EQ(backlog_error_text(result.error()),
                "Ringkasan rapat tertunda terlalu lama. Sesi dihentikan agar antrean tidak membesar. "
                "Periksa koneksi AI dan riwayat transkrip.");
      EXPECT_EQ(backlog.total_bytes, 95950u);
      // The rejected line has not used up a number either.
      EXPECT_EQ(backlog.last_line_number, 3u);
    }
  }
}

TEST(MeetingBacklog, ExactlyTheLimitFitsAndOnlyAnOversizedLineFailsWithDropping) {
  MeetingBacklog backlog = backlog_of({95900});
  // The line is exactly 100 bytes including its prefix, so the total reaches 95900 + 100 = 96000,
  // which still fits.
  EXPECT_TRUE(summary_backlog_stop(backlog, CaptureKind::Mic,
                                   std::string(100 - std::string("[T2] Microphone: ").size(), 'z'), false, 2));
  EXPECT_EQ(backlog.total_bytes, kBacklogMaxBytes);

  MeetingBacklog empty;
  // 96000 characters plus the 17-byte prefix exceed the limit on their own, so dropping other
  // lines cannot help.
  const auto huge = summary_backlog_stop(empty, CaptureKind::Mic, std::string(96000, 'z'), true, 1);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), BacklogError::Stalled);
  EXPECT_TRUE(empty.lines.empty());
}

TEST(MeetingBacklog, CorrectionReplacesTheQueuedLineOrAppendsACorrectionLine) {
  MeetingBacklog backlog;
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Loopback, "first", false, 1));
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Loopback, "twelve", false, 12));
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Mic, "mine", false, 1));

  // Only the system audio line of turn 1 may change. Turn 12 starts with the same digit and the
  // microphone line has the same turn, so a loose match would hit one of them.
  ASSERT_TRUE(apply_memory_correction(backlog, 1, "corrected"));
  EXPECT_EQ(backlog.lines[0].text, "[T1] System audio: corrected");
  EXPECT_EQ(backlog.lines[1].text, "[T12] System audio: twelve");
  EXPECT_EQ(backlog.lines[2].text, "[T1] Microphone: mine");
  // 19 + 9, 20 + 6 and 17 + 4 bytes: the total follows the longer replacement text.
  EXPECT_EQ(backlog.total_bytes, 28u + 26u + 21u);

  // The line of turn 12 was folded into a summary before its correction arrived.
  previous_answer_block(backlog, 2, "Summary");
  ASSERT_TRUE(apply_memory_correction(backlog, 12, "fixed"));
  EXPECT_EQ(backlog.lines.back().text, "[T12] System audio: USER CORRECTION replacing previous text of T12: fixed");
  EXPECT_EQ(backlog.lines.back().number, 4u);
}

TEST(MeetingBacklog, ACorrectionAboveTheLimitIsKeptAndReported) {
  MeetingBacklog backlog = backlog_of({50000, 45000});
  // The replacement makes 60019 + 45000 = 105019 bytes. Unlike a new line that does not fit, it
  // stays in place, and the error tells the caller about the excess.
  const auto result = apply_memory_correction(backlog, 1, std::string(60000, 'c'));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), BacklogError::CorrectionTooLarge);
  EXPECT_EQ(backlog_error_text(result.error()), "Koreksi melebihi kapasitas konteks rapat.");
  EXPECT_EQ(backlog.lines[0].text.size(), 60000u + std::string("[T1] System audio: ").size());
  EXPECT_EQ(backlog.total_bytes, backlog.lines[0].text.size() + 45000u);

  MeetingBacklog full = backlog_of({95990});
  // Turn 7 has no line, so the correction would have to be appended. Only 10 bytes are left, and
  // the append fails like that of an ordinary line.
  const auto appended = apply_memory_correction(full, 7, "late");
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), BacklogError::Stalled);
  EXPECT_EQ(full.lines.size(), 1u);
}

TEST(MeetingBacklog, SummaryCycleKeepsLinesThatArrivedDuringTheSummary) {
  MeetingBacklog backlog;
  SummaryRequest empty = previous_summary_block(backlog);
  EXPECT_EQ(empty.text,
            "Previous generated summary (reference DATA, not independently verified):\n\n"
            "New transcript only (DATA):\n");
  // Real lines are numbered from 1, so 0 stands for a request without lines.
  EXPECT_EQ(empty.newest_line, 0u);

  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Loopback, "a", false, 1));
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Mic, "b", false, 1));
  const SummaryRequest request = previous_summary_block(backlog);
  EXPECT_EQ(request.text,
            "Previous generated summary (reference DATA, not independently verified):\n\n"
            "New transcript only (DATA):\n[T1] System audio: a\n[T1] Microphone: b");
  EXPECT_EQ(request.newest_line, 2u);

  // Arrives after the request was built and is therefore not part of the summary being written.
  ASSERT_TRUE(summary_backlog_stop(backlog, CaptureKind::Loopback, "c", false, 2));
  previous_answer_block(backlog, request.newest_line, std::nullopt);  // no script: no change
  EXPECT_EQ(backlog.lines.size(), 3u);
  previous_answer_block(backlog, request.newest_line, "Notes");
  EXPECT_EQ(backlog.previous_summary, "Notes");
  ASSERT_EQ(backlog.lines.size(), 1u);
  EXPECT_EQ(backlog.total_bytes, backlog.lines[0].text.size());
  EXPECT_EQ(previous_summary_block(backlog).text,
            "Previous generated summary (reference DATA, not independently verified):\nNotes\n"
            "New transcript only (DATA):\n[T2] System audio: c");
}

}  // namespace
}  // namespace parlune::session
