/*
 * Publishes the session's metric changes and interim transcripts. Each metric step hands a
 * callback to update_own_session_metrics, which applies it for the context's own session, while
 * the transcript sink emits its event directly.
 */
#include "session/events/session_publishing.h"

#include <limits>
#include <utility>

#include "session/events/session_alerts.h"

namespace parlune::session {

bool emit_session_metrics(const SessionEventContext& context, std::uint32_t limit) {
  bool allowed = false;
  const bool own = update_own_session_metrics(context, [&](SessionMetrics& metrics) {
    metrics.generationLimit = limit;
    // With a limit of 3, counts 0, 1 and 2 are admitted and a fourth answer is refused; the limit
    // is recorded even then.
    allowed = limit == 0 || metrics.generationJobs < limit;
    // Without a limit the count could reach its maximum; it stays there, since wrapping to zero
    // would let a later limit admit answers again.
    if (allowed && metrics.generationJobs < std::numeric_limits<std::uint32_t>::max()) ++metrics.generationJobs;
  });
  return own && allowed;
}

void refresh_queued_audio(const SessionEventContext& context, const QueuedMsCounter& queued_ms) {
  update_own_session_metrics(context, [&](SessionMetrics& metrics) { metrics.queuedAudioMs = queued_ms->load(); });
}

void mark_backpressure_ready(const SessionEventContext& context, const QueuedMsCounter& queued_ms) {
  update_own_session_metrics(context, [&](SessionMetrics& metrics) {
    metrics.backpressureReady = true;
    metrics.queuedAudioMs = queued_ms->load();
  });
}

// The ready flag is cleared here and stays so until mark_backpressure_ready sets it, which leaves
// both pause flags as they are.
void pause_for_backpressure(const SessionEventContext& context, const QueuedMsCounter& queued_ms,
                            const SessionCommandSender& commands, const rt::CancellationToken& stop) {
  (void)commands.send(SessionCommand::SetPaused{true}, stop);
  update_own_session_metrics(context, [&](SessionMetrics& metrics) {
    metrics.paused = true;
    metrics.backpressurePaused = true;
    metrics.backpressureReady = false;
    metrics.queuedAudioMs = queued_ms->load();
  });
}

ai::PartialTranscriptSink transcript_partial_emit(std::shared_ptr<lib::AppHandle> app, std::string segment_id,
                                                  rt::CancellationToken stop, audio::CaptureKind source) {
  // The callback owns its handle, id and token, so it can outlive the caller. It may run many
  // times, so the id is copied into each event, not moved.
  return [app = std::move(app), segment_id = std::move(segment_id), stop = std::move(stop), source](std::string text) {
    // The page takes "" as the segment's end, which only the task's closing announcement means.
    if (stop.is_cancelled() || !app || text.empty()) return;
    (void)emit_copilot_event(*app, events::TranscriptPartial{segment_id, speaker_role(source), std::move(text)});
  };
}

}  // namespace parlune::session
