// The AI update of a stored session: the answer (or, in meeting mode, the
// summary and its items) made again from the saved, possibly corrected,
// transcript, the way a live answer is made, and appended to the session.
#pragma once

#include <string>

#include "app_session/app_session_state.h"
#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "history_ai/history_work.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::history_ai {

inline constexpr std::size_t kMaxTranscriptBytes = 96'000;
inline constexpr std::size_t kMaxAnswerBytes = 128'000;

struct UpdateServices {
  const db::DbRepo& db;
  lib::AppHandle& app;
  app_session::AppSessionState& sessions;
};

// Every check and read, the AI request on `token`, then, under the live
// session's lock, the writes in one transaction. `writing` is set once that
// transaction has been handed over: from then on its outcome is the result,
// whatever the token says. "history-changed" follows a commit.
Result<void, lib::AppError> regenerate_history_answer(const UpdateServices& services, const std::string& session_id,
                                                      assistant::AssistantMode purpose,
                                                      const rt::CancellationToken& token, bool& writing);

// history_regenerate: refuses beside a live session or another history job,
// then runs the update in the HistoryWork slot within the work's time limit.
Result<void, lib::AppError> history_regenerate(const std::string& session_id, assistant::AssistantMode purpose,
                                               const UpdateServices& services, HistoryWork& work);

}  // namespace parlune::history_ai
