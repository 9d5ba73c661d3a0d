/*
 * Exercises a bounded queue that carries WAV segments from a capturing thread to a consumer. The
 * sender and receiver halves share one queued_ms counter: admitting a segment adds its duration,
 * and receiving or merging it subtracts that duration again. Admission has two limits, the slot
 * count passed to create_audio_queue and 120000 ms of waiting audio. After receiving a segment,
 * the consumer may merge the ones behind it into it, and a segment taken out but found unfit to
 * merge is held for the next receive.
 */
#include "session/audio_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio/wav.h"

namespace parlune::session {
namespace {

using namespace std::chrono_literals;
using audio::CaptureKind;
using Clock = std::chrono::steady_clock;

// A single base instant for all segments, so differences between their last_speech offsets are
// exact and do not depend on how long the tests run.
const Clock::time_point t0 = Clock::now();

// last_speech is an offset from t0, not a length; the merge tests use it to place segments in
// time.
AudioSegment segment_of(std::uint32_t ms, CaptureKind source = CaptureKind::Loopback, Clock::duration last_speech = 0ms,
                        float level = 0.1f) {
  // Sixteen samples per millisecond keep the encoded length equal to duration_ms: 1000 ms gives
  // 16000 samples, and audio::wav_ms reads 1000 back.
  return {audio::encode_wav(std::vector<float>(ms * 16, level)), t0 + last_speech, ms, source};
}

// The limit is inclusive: 119500 + 501 = 120001 is refused, while 119500 + 500 = 120000 is
// admitted.
TEST(AudioQueue, AdmitsUpToTwoMinutesOfAudio) {
  auto q = create_audio_queue(16);
  // Presetting the counter avoids building two minutes of audio. The channel itself is still
  // empty, so only the time limit can refuse here.
  q.sender.queued_ms->store(119500);
  auto refused = try_enqueue_segment(q.sender, segment_of(501));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, EnqueueRefusal::Full);
  EXPECT_EQ(audio::wav_ms(refused.error().segment.wav), 501u);  // given back whole
  // A refused segment must leave no trace in the counter, or the free capacity would shrink with
  // each refusal.
  EXPECT_EQ(q.sender.queued_ms->load(), 119500u);
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(500)));
  EXPECT_EQ(q.sender.queued_ms->load(), 120000u);
}

// Sixteen segments of 10 ms are only 160 ms, far below the time limit, so the refusal comes from
// the slot count. Both limits report the same reason, Full.
TEST(AudioQueue, FullChannelRefusesAndLeavesTheCountAlone) {
  auto q = create_audio_queue(16);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(10)));
  EXPECT_EQ(q.sender.queued_ms->load(), 160u);
  auto refused = try_enqueue_segment(q.sender, segment_of(10));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, EnqueueRefusal::Full);
  EXPECT_EQ(q.sender.queued_ms->load(), 160u);
}

TEST(AudioQueue, ClosedQueueStopsTheEnqueueUnlessTheSessionIsCancelled) {
  auto q = create_audio_queue(16);
  { auto gone = std::move(q.receiver); }
  // The receiver was moved into a scope that has ended, so nobody can take segments any more. That
  // is reported as Closed, not Full, because waiting for room would be pointless.
  auto refused = try_enqueue_segment(q.sender, segment_of(100));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, EnqueueRefusal::Closed);
  EXPECT_EQ(q.sender.queued_ms->load(), 0u);

  rt::CancellationToken running;
  // With the session still running, a vanished consumer is an error, so enqueue_segment returns
  // one that carries a text for the user.
  auto stopped = enqueue_segment(q.sender, segment_of(100), running);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(lib::app_error_text(stopped.error()), "Pipeline: error.pipeline (Antrean transkripsi berhenti.)");
  rt::CancellationToken cancelled;
  cancelled.cancel();
  // On the same closed queue a cancelled session turns the outcome into success, although the
  // segment goes nowhere: losing the consumer is normal during shutdown.
  EXPECT_TRUE(enqueue_segment(q.sender, segment_of(100), cancelled).has_value());
}

TEST(AudioQueue, WaitingEnqueueGoesThroughOnceTheConsumerMakesRoom) {
  auto q = create_audio_queue(2);
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(10)));
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(20)));
  rt::CancellationToken session;
  bool admitted = false;
  // The queue is full at this point, so the producer has to wait unless the receive below frees a
  // slot first. Both thread orders lead to the same results, so the test needs no sleep.
  std::thread producer([&] { admitted = enqueue_segment(q.sender, segment_of(30), session).has_value(); });
  EXPECT_EQ(recv_audio_segment(q.receiver, session)->duration_ms, 10u);
  // admitted is a plain bool written by the other thread; joining before reading it is what makes
  // the read well defined.
  producer.join();
  EXPECT_TRUE(admitted);
  // Order is first in, first out, so the segment that had to wait comes last.
  EXPECT_EQ(recv_audio_segment(q.receiver, session)->duration_ms, 20u);
  EXPECT_EQ(recv_audio_segment(q.receiver, session)->duration_ms, 30u);
  EXPECT_EQ(q.receiver.queued_ms->load(), 0u);
}

// Nothing is received in this test, so only the cancellation can end the wait; without it the join
// would hang. Cancelling before or after the producer starts waiting gives the same success
// result.
TEST(AudioQueue, CancellingTheSessionEndsAWaitingEnqueue) {
  auto q = create_audio_queue(1);
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(10)));
  rt::CancellationToken session;
  std::thread producer([&] { EXPECT_TRUE(enqueue_segment(q.sender, segment_of(30), session)); });
  session.cancel();
  producer.join();
  EXPECT_EQ(q.receiver.receiver.size(), 1u);  // the waiting segment was dropped
  EXPECT_EQ(q.sender.queued_ms->load(), 10u);
}

// Losing the sender does not discard what is already queued: the 250 ms segment is still
// delivered, and only the following receive reports Closed.
TEST(AudioQueue, ReceiverDrainsThenReportsClosedOrCancelled) {
  auto q = create_audio_queue(16);
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(250)));
  rt::CancellationToken session;
  { auto gone = std::move(q.sender); }
  auto first = recv_audio_segment(q.receiver, session);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(q.receiver.queued_ms->load(), 0u);
  EXPECT_EQ(recv_audio_segment(q.receiver, session).error(), QueueRecvError::Closed);

  // This queue still has its sender and is empty, so cancellation is the only thing that can end
  // the receive.
  auto open = create_audio_queue(16);
  session.cancel();
  EXPECT_EQ(recv_audio_segment(open.receiver, session).error(), QueueRecvError::Cancelled);
}

// merged is the expected return value of merge_queued_segments, the number of segments added to
// the current one.
struct MergeCase {
  const char* name;
  std::vector<AudioSegment> queued;  // the first is the one just received
  std::uint32_t merged;
  std::uint32_t merged_ms;  // of the current segment afterwards
};

// A following segment is merged while the source matches, the total stays within 24000 ms and the
// pause before it is at most 1500 ms.
TEST(AudioQueue, MergesFollowingSegmentsOfOneSourceUpToTwentyFourSeconds) {
  std::vector<MergeCase> cases;
  cases.push_back({"24000 ms in all", {segment_of(10000), segment_of(14000, CaptureKind::Loopback, 1s)}, 1, 24000});
  cases.push_back(
      {"one millisecond too long", {segment_of(10000), segment_of(14001, CaptureKind::Loopback, 1s)}, 0, 10000});
  // The pause is the distance between the two last_speech instants less the duration of the later
  // segment: 3600 - 2000 = 1600 ms is too long, while the next case has 3500 - 2000 = 1500 ms and
  // still merges.
  cases.push_back(
      {"3.6 s after, lasting 2 s", {segment_of(1000), segment_of(2000, CaptureKind::Loopback, 3600ms)}, 0, 1000});
  cases.push_back(
      {"3.5 s after, lasting 2 s", {segment_of(1000), segment_of(2000, CaptureKind::Loopback, 3500ms)}, 1, 3000});
  cases.push_back({"earlier instant counts as no gap",
                   {segment_of(1000, CaptureKind::Loopback, 5s), segment_of(1000, CaptureKind::Loopback, 0s)},
                   1,
                   2000});
  // The microphone segment ends the merge, so the loopback segment behind it is not reached even
  // though its source matches. Skipping ahead would put speech out of order.
  cases.push_back({"other source stops the merge",
                   {segment_of(1000), segment_of(1000, CaptureKind::Loopback, 1s),
                    segment_of(1000, CaptureKind::Mic, 2s), segment_of(1000, CaptureKind::Loopback, 3s)},
                   1,
                   2000});
  for (auto& c : cases) {
    auto q = create_audio_queue(16);
    for (auto& s : c.queued) ASSERT_TRUE(try_enqueue_segment(q.sender, std::move(s)));
    rt::CancellationToken session;
    auto current = recv_audio_segment(q.receiver, session);
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(merge_queued_segments(q.receiver, *current), c.merged) << c.name;
    // Measures the audio itself, so a merge that updated only duration_ms would fail.
    EXPECT_EQ(audio::wav_ms(current->wav), c.merged_ms) << c.name;
  }
}

TEST(AudioQueue, MergedSegmentIsOneValidWavAndTheHeldOneComesNext) {
  auto q = create_audio_queue(16);
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(1000, CaptureKind::Mic, 0s, 0.25f)));
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(500, CaptureKind::Mic, 1s, -0.25f)));
  ASSERT_TRUE(try_enqueue_segment(q.sender, segment_of(700, CaptureKind::Loopback, 2s)));
  // 1000 + 500 + 700 ms.
  EXPECT_EQ(q.sender.queued_ms->load(), 2200u);
  rt::CancellationToken session;
  auto current = *recv_audio_segment(q.receiver, session);
  ASSERT_EQ(merge_queued_segments(q.receiver, current), 1u);
  EXPECT_EQ(current.duration_ms, 1500u);
  // The merged segment takes the last speech instant of the later part, from which the next pause
  // is measured.
  EXPECT_EQ(current.last_speech_at, t0 + 1s);
  EXPECT_EQ(current.source, CaptureKind::Mic);
  // The expected bytes come from encoding all 24000 samples at once, 16000 of the first and 8000
  // of the second. Simply joining two WAV files would leave a second header in the middle and
  // fail.
  EXPECT_EQ(current.wav, [] {
    std::vector<float> samples(16000, 0.25f);
    samples.resize(24000, -0.25f);
    return audio::encode_wav(samples);
  }());
  // 2200 - 1000 - 500 = 700: the held segment has left the channel but still counts as waiting
  // until it is received.
  EXPECT_EQ(q.sender.queued_ms->load(), 700u);                // the held system-audio segment
  EXPECT_EQ(merge_queued_segments(q.receiver, current), 0u);  // nothing merges past a held segment

  // The held segment must be handed out before anything else in the channel, and only now is its
  // duration subtracted.
  auto next = recv_audio_segment(q.receiver, session);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->source, CaptureKind::Loopback);
  EXPECT_EQ(q.sender.queued_ms->load(), 0u);
}

// The maximum grows when processing takes longer than the audio lasts: 3000 ms for 2000 ms of
// audio moves 8000 to 12000, while 1500 ms leaves it at 8000. The result is never below the floor
// in these rows, even for fast processing (4000 with floor 12000 gives 12000), and zero audio
// causes no growth.
TEST(AudioQueue, MaximumSegmentGrowsWithSlowTranscription) {
  struct Case {
    std::uint32_t current, floor, processing, audio, expected;
  };
  for (const auto& c : std::vector<Case>{{8000, 8000, 3000, 2000, 12000},
                                         {8000, 8000, 1500, 2000, 8000},
                                         {16000, 4000, 6000, 2000, 20000},
                                         {8000, 8000, 5, 0, 8000},
                                         {4000, 12000, 1000, 2000, 12000},
                                         {4000, 8000, 3000, 2000, 8000}}) {
    EXPECT_EQ(adapt_max_segment_ms(c.current, c.floor, c.processing, c.audio), c.expected)
        << c.current << " " << c.floor << " " << c.processing << " " << c.audio;
  }
}

}  // namespace
}  // namespace parlune::session
