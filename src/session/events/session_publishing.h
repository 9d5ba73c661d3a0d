// The small publishing steps of the session's parts: the answer-limit step,
// the audio side's three metric updates, and the interim-transcript callback.
// Every metrics change follows the own-session rule of update_own_session_metrics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ai/traits/transcription_provider.h"
#include "audio/capture_kind.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"
#include "session/metrics/session_event_context.h"
#include "session/session_command.h"

namespace parlune::session {

using QueuedMsCounter = std::shared_ptr<std::atomic<std::uint32_t>>;

// Records the limit and counts one more answer when the limit (0: none)
// allows it. False for another session, with nothing emitted.
bool emit_session_metrics(const SessionEventContext& context, std::uint32_t limit);

void refresh_queued_audio(const SessionEventContext& context, const QueuedMsCounter& queued_ms);
void mark_backpressure_ready(const SessionEventContext& context, const QueuedMsCounter& queued_ms);
// Sends SetPaused{true}, raced against `stop` (a failed send is ignored), then
// marks the back-pressure pause in the metrics.
void pause_for_backpressure(const SessionEventContext& context, const QueuedMsCounter& queued_ms,
                            const SessionCommandSender& commands, const rt::CancellationToken& stop);

// The interim-transcript callback of one segment: each text goes out unchanged
// as transcriptPartial, unless the session's token has fired or it is empty.
ai::PartialTranscriptSink transcript_partial_emit(std::shared_ptr<lib::AppHandle> app, std::string segment_id,
                                                  rt::CancellationToken stop, audio::CaptureKind source);

}  // namespace parlune::session
