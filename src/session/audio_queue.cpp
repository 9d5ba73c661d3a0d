/*
 * Limits waiting audio twice, by the channel's segment count and by a millisecond counter shared
 * between both ends. The sender adds a segment's length before sending it; the receiver subtracts
 * it when the segment is handed out or merged, so one that is held back still counts. Both sides
 * measure with wav_ms, which keeps additions and subtractions equal.
 */
#include "session/audio_queue.h"

#include <algorithm>
#include <chrono>

#include "audio/wav.h"
#include "base/saturating_add.h"
#include "lib/error_conversions.h"
#include "session/session_texts.h"

namespace parlune::session {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMaxMergedMs = 24000;
constexpr auto kMergeGrace = 1500ms;
constexpr std::uint32_t kMaxAdaptedMs = 20000;

// The gap runs between the two ends of speech and so includes the next segment's own length: a
// 3000 ms segment may end up to 4500 ms after the current one. A negative gap counts as zero.
bool fits_after(const AudioSegment& current, const AudioSegment& next) {
  if (next.source != current.source) return false;
  const std::uint32_t next_ms = audio::wav_ms(next.wav);
  if (base::saturating_add(audio::wav_ms(current.wav), next_ms) > kMaxMergedMs) return false;
  const auto gap = std::max(next.last_speech_at - current.last_speech_at, std::chrono::steady_clock::duration::zero());
  return gap <= std::chrono::milliseconds(next_ms) + kMergeGrace;
}

// Skips the second header and lets the first describe the joined samples, so its lengths must be
// patched after the insert. The next segment must hold at least a full header.
void append(AudioSegment& current, AudioSegment&& next) {
  current.wav.insert(current.wav.end(), next.wav.begin() + audio::kWavHeaderBytes, next.wav.end());
  audio::patch_wav_lengths(current.wav);
  current.duration_ms = base::saturating_add(current.duration_ms, next.duration_ms);
  current.last_speech_at = next.last_speech_at;
}

}  // namespace

AudioQueue create_audio_queue(std::size_t capacity) {
  auto [tx, rx] = rt::channel<AudioSegment>(capacity);
  auto queued_ms = std::make_shared<std::atomic<std::uint32_t>>(0);
  return {{std::move(tx), queued_ms}, {std::nullopt, std::move(rx), queued_ms}};
}

Result<void, RefusedSegment> try_enqueue_segment(const AudioQueueSender& queue, AudioSegment segment) {
  const std::uint32_t ms = audio::wav_ms(segment.wav);
  // Check, then add: exact with the one producer a session has.
  if (base::saturating_add(queue.queued_ms->load(), ms) > kMaxQueuedMs) {
    return unexpected(RefusedSegment{EnqueueRefusal::Full, std::move(segment)});
  }
  // Counted before the send, because the receiver may take the segment at once and its subtraction
  // would otherwise wrap the unsigned counter below zero. A failed send takes the amount back.
  queue.queued_ms->fetch_add(ms);
  auto sent = queue.sender.try_send_from(segment);
  if (sent) return {};
  queue.queued_ms->fetch_sub(ms);
  const auto reason = sent.error() == rt::SendError::Closed ? EnqueueRefusal::Closed : EnqueueRefusal::Full;
  return unexpected(RefusedSegment{reason, std::move(segment)});
}

Result<void, lib::AppError> enqueue_segment(const AudioQueueSender& queue, AudioSegment segment,
                                            const rt::CancellationToken& cancel) {
  for (;;) {
    if (cancel.is_cancelled()) return {};
    auto sent = try_enqueue_segment(queue, std::move(segment));
    if (sent) return {};
    if (sent.error().reason == EnqueueRefusal::Closed) {
      // Checked again because the session may have been cancelled during the attempt; a closed
      // queue is then part of stopping, not an error.
      if (cancel.is_cancelled()) return {};
      return unexpected(lib::pipeline_error(texts::kTranscriptionQueueStopped));
    }
    // The attempt moved the segment away, and the refusal returns it for the next try.
    segment = std::move(sent.error().segment);
    cancel.wait_for(10ms);
  }
}

Result<AudioSegment, QueueRecvError> recv_audio_segment(AudioQueueReceiver& queue,
                                                        const rt::CancellationToken& cancel) {
  AudioSegment segment;
  // A held segment is older than anything in the channel, so it goes first, without consulting the
  // token.
  if (queue.held) {
    segment = std::move(*queue.held);
    queue.held.reset();
  } else {
    auto received = queue.receiver.recv(cancel);
    if (!received) {
      return unexpected(received.error() == rt::RecvError::Cancelled ? QueueRecvError::Cancelled
                                                                     : QueueRecvError::Closed);
    }
    segment = std::move(*received);
  }
  queue.queued_ms->fetch_sub(audio::wav_ms(segment.wav));
  return segment;
}

std::uint32_t merge_queued_segments(AudioQueueReceiver& queue, AudioSegment& current) {
  // Merging from the channel now would jump over the held segment and break the order of speech.
  if (queue.held) return 0;
  std::uint32_t merged = 0;
  while (auto next = queue.receiver.try_recv()) {
    // Tested against the grown segment: with 10000 ms current and 8000 and 7000 queued, the first
    // merges to 18000, the second would reach 25000 and is held, and the result is 1.
    if (!fits_after(current, *next)) {
      queue.held = std::move(*next);
      break;
    }
    queue.queued_ms->fetch_sub(audio::wav_ms(next->wav));
    append(current, std::move(*next));
    ++merged;
  }
  return merged;
}

// A transcriber that keeps up leaves the length alone, apart from raising it to the floor.
// Otherwise it grows by the slowdown: 8000 ms with 3000 ms spent on 2000 ms of audio becomes
// 12000. The product is taken in 64 bits so it cannot overflow.
std::uint32_t adapt_max_segment_ms(std::uint32_t current, std::uint32_t floor, std::uint32_t processing_ms,
                                   std::uint32_t audio_ms) {
  if (audio_ms == 0 || processing_ms <= audio_ms) return std::max(current, floor);
  const std::uint64_t scaled = static_cast<std::uint64_t>(current) * processing_ms / audio_ms;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(scaled, floor, kMaxAdaptedMs));
}

}  // namespace parlune::session
