// The bounded queue of speech segments between a session's audio thread and
// its transcription task, with a shared count of the audio milliseconds
// waiting in it; two minutes of pending audio refuse further segments.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/audio_segment.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"

namespace parlune::session {

using audio::AudioSegment;

inline constexpr std::uint32_t kMaxQueuedMs = 120000;

struct AudioQueueSender {
  rt::Sender<AudioSegment> sender;
  std::shared_ptr<std::atomic<std::uint32_t>> queued_ms;
};

struct AudioQueueReceiver {
  std::optional<AudioSegment> held;  // taken from the channel, handed out next
  rt::Receiver<AudioSegment> receiver;
  std::shared_ptr<std::atomic<std::uint32_t>> queued_ms;
};

struct AudioQueue {
  AudioQueueSender sender;
  AudioQueueReceiver receiver;
};

AudioQueue create_audio_queue(std::size_t capacity);

enum class EnqueueRefusal { Full, Closed };

// A refused segment comes back with the reason.
struct RefusedSegment {
  EnqueueRefusal reason;
  AudioSegment segment;
};

// Never blocks.
Result<void, RefusedSegment> try_enqueue_segment(const AudioQueueSender& queue, AudioSegment segment);

// Retries every 10 ms until the segment is admitted; a cancelled session
// drops it quietly. Fails only when the receiver is gone: Pipeline,
// "Antrean transkripsi berhenti.".
Result<void, lib::AppError> enqueue_segment(const AudioQueueSender& queue, AudioSegment segment,
                                            const rt::CancellationToken& cancel);

enum class QueueRecvError { Closed, Cancelled };

Result<AudioSegment, QueueRecvError> recv_audio_segment(AudioQueueReceiver& queue, const rt::CancellationToken& cancel);

// Joins the directly following queued segments of the same source into
// `current`, up to 24 s; the first that does not fit is held back and handed
// out next. Returns how many were merged.
std::uint32_t merge_queued_segments(AudioQueueReceiver& queue, AudioSegment& current);

// Feeds a slower-than-real-time transcriber proportionally longer segments,
// never beyond 20 s. `floor` must not exceed 20000.
std::uint32_t adapt_max_segment_ms(std::uint32_t current, std::uint32_t floor, std::uint32_t processing_ms,
                                   std::uint32_t audio_ms);

}  // namespace parlune::session
