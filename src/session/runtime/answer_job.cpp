/*
 * Pulls chunks from a provider's stream until it ends, fails or is cancelled, and turns them into
 * commands for the orchestrator and updates of the session's status and metrics. The text is
 * forwarded chunk by chunk and also collected, since the script check needs the whole answer. The
 * spawned form adds a catch that reports exceptions as an internal session error.
 */
#include "session/runtime/answer_job.h"

#include <exception>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "ai/prompt/prompt_text.h"
#include "base/saturating_add.h"
#include "lib/error_conversions.h"
#include "rt/task_pool.h"
#include "session/events/session_alerts.h"
#include "session/metrics/session_status.h"
#include "session/session_texts.h"

namespace parlune::session {

namespace {

// The status may already name another request; a late chunk of this one must not overwrite that
// request's phase.
void set_phase_if_current(SessionStatus& status, const std::string& request_id, GenerationPhase phase) {
  if (status.current_request_id && *status.current_request_id == request_id) status.metrics.generationPhase = phase;
}

}  // namespace

void answer_job(AnswerJob job) {
  const auto& id = job.request_id;
  auto report = [&](SessionCommand command) { return job.orchestrator.send(std::move(command), job.cancel); };
  auto fail = [&](lib::AppError error) { (void)report(SessionCommand::AnswerFailed{id, std::move(error)}); };

  // Copied before the request is moved into stream_chat, as the starting point for detecting a
  // model switch.
  std::string model = job.request.model;
  std::string answer;
  bool streaming = false;
  auto stream = job.provider->stream_chat(std::move(job.request), job.cancel);
  while (true) {
    auto item = stream.next(job.cancel);
    // Tested before the item is looked at, so a stream that ends because of the cancellation is
    // not reported as an incomplete answer.
    if (job.cancel.is_cancelled()) return;
    if (!item) {
      if (ai::extract_script_block(answer)) {
        (void)report(SessionCommand::AnswerCompleted{id});
      } else {
        fail(lib::pipeline_error(texts::kAnswerIncomplete));
      }
      return;
    }
    if (!*item) {
      fail(lib::map_provider_error(std::move(item->error())));
      return;
    }
    auto& chunk = **item;
    if (chunk.attempt_started) {
      update_own_session_status(job.events, [&](SessionStatus& status) {
        ++status.metrics.generationRequests;
        set_phase_if_current(status, id, GenerationPhase::preparing);
      });
    }
    if (chunk.usage) {
      update_own_session_metrics(job.events, [&](SessionMetrics& m) {
        ++m.usageReports;
        m.inputTokens = base::saturating_add(m.inputTokens, chunk.usage->input_tokens);
        m.cachedInputTokens = base::saturating_add(m.cachedInputTokens, chunk.usage->cached_input_tokens);
        m.outputTokens = base::saturating_add(m.outputTokens, chunk.usage->output_tokens);
      });
    }
    // Compared with the last name seen, so a run of chunks naming the same new model reports one
    // switch.
    if (!chunk.model.empty() && chunk.model != model) {
      (void)report(SessionCommand::ModelSwitched{id, model, chunk.model});
      model = chunk.model;
    }
    if (chunk.text.empty()) continue;
    if (answer.size() + chunk.text.size() > kMaxAnswerBytes) {
      // The failure is sent before the token is cancelled, because report sends under that same
      // token. An answer of exactly kMaxAnswerBytes still passes.
      fail(lib::pipeline_error(texts::kAnswerTooLong));
      job.cancel.cancel();
      return;
    }
    if (!streaming) {
      streaming = true;
      update_own_session_status(
          job.events, [&](SessionStatus& status) { set_phase_if_current(status, id, GenerationPhase::streaming); });
    }
    // Appended first, because the next line moves the text out of the chunk. A failed send ends
    // the job, as nobody is left to take the answer.
    answer += chunk.text;
    if (!report(SessionCommand::AnswerDelta{id, std::move(chunk.text)})) return;
  }
}

void spawn_answer_job(AnswerJob job) {
  rt::spawn([job = std::move(job)]() mutable {
    // Copied out before the job is moved away, since the catch block still needs both.
    const auto stop = job.cancel;
    const auto app = job.events.app;
    try {
      answer_job(std::move(job));
    } catch (const std::exception& fault) {
      spdlog::error("Session task answer-job failed: {}", fault.what());
      report_session_error(lib::internal_error(), stop, app.get());
    }
  });
}

}  // namespace parlune::session
