/*
 * Steps a speech detector through frames of 512 samples, each counted as 32 ms, and checks when
 * segments start, pause, resume, split and end. The detector's state lives in the SpeechFsm that
 * is passed to every step, and Feeder records the events it returns. Completed pauses go into a
 * pause history, which derives the hangover: the silence after which a segment is closed. The last
 * tests exercise that calculation by itself.
 */
#include "audio/fsm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parlune::audio {
namespace {

// Feeds one frame per probability; frame n is filled with the value n so that
// tests can see which frames a segment holds.
struct Feeder {
  SpeechFsm fsm = speech_fsm_new();
  std::size_t frames_fed = 0;
  std::vector<std::string> events;
  std::vector<SpeechSegment> segments;

  void feed(const std::vector<float>& probabilities) {
    for (float p : probabilities) {
      AudioFrame frame;
      // The counter rises after the fill, so samples count frames from 0 and event labels count
      // from 1: the third frame holds 2.0 and is labelled @3.
      frame.fill(static_cast<float>(frames_fed++));
      auto event = speech_fsm_step(fsm, frame, p);
      if (!event) continue;
      if (std::holds_alternative<FsmStarted>(*event)) events.push_back("started@" + std::to_string(frames_fed));
      if (std::holds_alternative<FsmPaused>(*event)) events.push_back("paused@" + std::to_string(frames_fed));
      if (std::holds_alternative<FsmResumed>(*event)) events.push_back("resumed@" + std::to_string(frames_fed));
      if (auto* segment = std::get_if<SpeechSegment>(&*event)) {
        events.push_back("segment@" + std::to_string(frames_fed));
        segments.push_back(std::move(*segment));
      }
    }
  }
  void feed(std::size_t count, float p) { feed(std::vector<float>(count, p)); }
};

TEST(SpeechFsm, StartsOnTheThirdConsecutiveFrameAtHalf) {
  Feeder f;
  // The 0.4 breaks the first run after two frames, so counting starts again. The 0.5 that follows
  // is the third in a row and shows that the threshold itself counts as speech.
  f.feed({0.6f, 0.6f, 0.4f, 0.6f, 0.6f});
  EXPECT_TRUE(f.events.empty());
  EXPECT_EQ(f.fsm.state, FsmState::Idle);
  f.feed({0.5f});
  EXPECT_EQ(f.events, std::vector<std::string>{"started@6"});
  EXPECT_EQ(f.fsm.segment_ms, 6u * 32);  // every frame seen so far is pre-roll

  Feeder fresh;
  fresh.feed({0.6f, 0.6f, 0.6f});
  EXPECT_EQ(fresh.events, std::vector<std::string>{"started@3"});
  EXPECT_EQ(fresh.fsm.segment_ms, 96u);
  EXPECT_EQ(fresh.fsm.buffer.size(), 3u * 512);
}

TEST(SpeechFsm, PrerollHoldsTheTenNewestIdleFrames) {
  Feeder f;
  // Fifteen frames, 0 to 14, are seen before the start. The three that trigger it are among the
  // ten kept, so only seven quiet frames precede them.
  f.feed(12, 0.1f);
  f.feed(3, 0.9f);
  EXPECT_EQ(f.fsm.segment_ms, 320u);
  ASSERT_EQ(f.fsm.buffer.size(), 10u * 512);
  EXPECT_EQ(f.fsm.buffer.front(), 5.0f);  // frames 5..14
  EXPECT_EQ(f.fsm.buffer.back(), 14.0f);
}

TEST(SpeechFsm, ShortSilenceIsAPauseTenFramesTrail) {
  Feeder f;
  f.feed(3, 0.9f);
  // Nine quiet frames, 288 ms, are one short of trailing. The 0.4 then ends the pause: inside a
  // segment it counts as speech, although it could not start one.
  f.feed(9, 0.2f);
  f.feed({0.4f});
  EXPECT_EQ(f.events, std::vector<std::string>{"started@3"});
  EXPECT_EQ(f.fsm.pause_history.pauses, std::vector<std::uint32_t>{288});
  EXPECT_EQ(f.fsm.state, FsmState::Speech);

  f.feed(10, 0.2f);
  // 3 + 9 + 1 + 10 = 23 frames: the quiet count began again after the short pause.
  EXPECT_EQ(f.events.back(), "paused@23");
  EXPECT_EQ(f.fsm.state, FsmState::Trailing);
}

TEST(SpeechFsm, TrailingNeedsHalfToResume) {
  Feeder f;
  f.feed(3, 0.9f);
  f.feed(10, 0.2f);
  f.feed(2, 0.45f);  // speech inside a segment, silence while trailing
  EXPECT_EQ(f.fsm.state, FsmState::Trailing);
  f.feed({0.5f});
  EXPECT_EQ(f.events.back(), "resumed@16");
  // The pause covers 10 quiet frames, the two at 0.45 and the resuming frame itself. A short pause
  // that never reached trailing leaves its ending frame out, as the 288 ms in the test above show.
  EXPECT_EQ(f.fsm.pause_history.pauses, std::vector<std::uint32_t>{13 * 32});
  EXPECT_EQ(f.fsm.silence_ms, 0u);
}

TEST(SpeechFsm, SegmentEndsAfterTheHangoverAndLeavesItOutOfItsDuration) {
  Feeder f;
  f.feed(13, 0.9f);  // 3 to start, 10 more of speech: 416 ms
  // The starting hangover is 640 ms, or 20 frames, so 19 quiet frames must not close the segment
  // yet.
  f.feed(19, 0.1f);
  EXPECT_TRUE(f.segments.empty());
  f.feed({0.1f});
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_EQ(f.events.back(), "segment@33");
  // All 33 frames last 1056 ms; taking off the 640 ms of hangover leaves 416.
  EXPECT_EQ(f.segments[0].duration_ms, 416u);
  ASSERT_EQ(f.segments[0].samples.size(), 33u * 512);  // trailing silence kept in the samples
  EXPECT_EQ(f.segments[0].samples.back(), 32.0f);
  EXPECT_EQ(f.fsm.state, FsmState::Idle);
  EXPECT_EQ(f.fsm.segment_ms, 0u);
  EXPECT_EQ(f.fsm.pause_history.pauses, std::vector<std::uint32_t>{640});
  // The closing silence is recorded as a pause: 1.5 * 640 = 960, which is limited to 900.
  EXPECT_EQ(f.fsm.pause_history.hangover_ms, 900u);
}

// A segment of 160 ms is too short to be delivered, so the detector goes back to idle without an
// event. Its closing silence still enters the history and so shapes the next hangover.
TEST(SpeechFsm, TooShortSpeechIsDroppedButItsPauseCounts) {
  Feeder f;
  f.feed(5, 0.9f);  // 160 ms
  f.feed(20, 0.1f);
  EXPECT_TRUE(f.segments.empty());
  EXPECT_EQ(f.fsm.state, FsmState::Idle);
  EXPECT_EQ(f.fsm.pause_history.pauses, std::vector<std::uint32_t>{640});
}

TEST(SpeechFsm, LongSpeechIsSplitKeepingTheLastTwoHundredMilliseconds) {
  Feeder f;
  // A lower limit keeps the input short: 125 frames of 32 ms reach 4000 ms exactly.
  f.fsm.max_segment_ms = 4000;
  f.feed(124, 0.9f);
  EXPECT_TRUE(f.segments.empty());
  f.feed({0.9f});
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_EQ(f.events.back(), "segment@125");
  // 125 frames hold 64000 samples. The last 3200, or 200 ms, are held back to open the next
  // segment, so the two parts do not overlap and the first lasts 3800 ms.
  EXPECT_EQ(f.segments[0].samples.size(), 64000u - 3200u);
  EXPECT_EQ(f.segments[0].duration_ms, 3800u);
  EXPECT_EQ(f.fsm.buffer.size(), 3200u);
  EXPECT_EQ(f.fsm.segment_ms, 200u);
  EXPECT_EQ(f.fsm.state, FsmState::Speech);
  EXPECT_EQ(f.fsm.buffer.back(), 124.0f);  // the continuation starts from the newest audio
}

TEST(SpeechFsm, NextSegmentDoesNotReachBackBeforeTheLastOne) {
  Feeder f;
  f.feed(8, 0.1f);
  f.feed(13, 0.9f);
  f.feed(20, 0.1f);
  // The first segment used up frames 0 to 40. The next one has only frames 41 to 45 as its
  // pre-roll, although there is room for ten.
  ASSERT_EQ(f.segments.size(), 1u);
  f.feed(2, 0.1f);
  f.feed(3, 0.9f);
  EXPECT_EQ(f.fsm.segment_ms, 5u * 32);  // only frames seen since the first segment started
  EXPECT_EQ(f.fsm.buffer.front(), 41.0f);
}

// Finishing does not wait for the hangover and does not subtract the trailing silence, so all 14
// frames count. It also resets the detector, and a second call finds nothing to return.
TEST(SpeechFsm, FinishTakesTheOpenSegmentWithItsSilence) {
  Feeder f;
  f.feed(10, 0.9f);
  f.feed(4, 0.1f);
  auto rest = speech_fsm_finish(f.fsm);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(rest->segment_ms, 14u * 32);
  EXPECT_EQ(rest->samples.size(), 14u * 512);
  EXPECT_EQ(f.fsm.state, FsmState::Idle);
  EXPECT_FALSE(speech_fsm_finish(f.fsm).has_value());

  // Two speech frames are one short of a start, so there is no open segment to take.
  Feeder idle;
  idle.feed(2, 0.9f);
  EXPECT_FALSE(speech_fsm_finish(idle.fsm).has_value());
}

struct HangoverCase {
  std::vector<std::uint32_t> pauses;
  std::vector<std::uint32_t> hangovers;  // after each recorded pause
};

TEST(PauseHistory, HangoverIsOneAndAHalfTimesTheSeventyFifthPercentile) {
  // The percentile takes the value at rank 0.75 * n, rounded up, and the result is kept between
  // 400 and 900. For four pauses the rank is 3, giving 300 * 1.5 = 450; a single 100 gives 150 and
  // is raised to 400. In the last case, 640 is the starting hangover, still unchanged.
  const std::vector<HangoverCase> cases{
      {{320, 320, 320}, {480, 480, 480}},
      {{100}, {400}},
      {{700}, {900}},
      {{321}, {482}},  // halves round away from zero
      {{100, 200, 300, 400}, {400, 400, 450, 450}},
      {{0, 500}, {640, 750}},  // a zero pause is ignored
  };
  for (const auto& c : cases) {
    PauseHistory h = pause_history_new();
    std::vector<std::uint32_t> seen;
    for (auto p : c.pauses) {
      record_pause(h, p);
      seen.push_back(h.hangover_ms);
    }
    EXPECT_EQ(seen, c.hangovers) << "first pause " << c.pauses.front();
  }
}

TEST(PauseHistory, KeepsTheLastThirtyPauses) {
  PauseHistory h = pause_history_new();
  // The 31st pause pushes out the oldest, 10, and leaves 20 to 310.
  for (std::uint32_t i = 1; i <= 31; ++i) record_pause(h, i * 10);
  ASSERT_EQ(h.pauses.size(), 30u);
  EXPECT_EQ(h.pauses.front(), 20u);
  EXPECT_EQ(h.pauses.back(), 310u);
  // 75th percentile of 20..310: rank 23 -> 240 ms, times 1.5
  EXPECT_EQ(h.hangover_ms, 400u);
}

}  // namespace
}  // namespace parlune::audio
