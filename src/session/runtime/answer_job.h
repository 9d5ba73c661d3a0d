// One answer request: streams the answer from its provider, checks its size
// and that it holds a script, counts attempts and token usage, and reports to
// the orchestrator. It emits no generation events itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ai/traits/chat_provider.h"
#include "rt/cancellation_token.h"
#include "session/metrics/session_event_context.h"
#include "session/session_command.h"

namespace parlune::session {

inline constexpr std::size_t kMaxAnswerBytes = 128000;

struct AnswerJob {
  SessionEventContext events;
  ai::ChatRequest request;
  std::string request_id;
  std::shared_ptr<ai::ChatProvider> provider;
  rt::CancellationToken cancel;  // a child of the session's token; cancelling it ends the job silently
  SessionCommandSender orchestrator;
};

// Runs the job to its end on the calling thread.
void answer_job(AnswerJob job);

// Runs it as a detached job of the task pool.
void spawn_answer_job(AnswerJob job);

}  // namespace parlune::session
