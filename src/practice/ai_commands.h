// The practice commands that ask a model: the plan's setup, the run's four
// questions, a follow-up question and the review of the answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/groq_clients.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/page_call.h"
#include "practice/practice_ai_context.h"
#include "practice/practice_completion.h"
#include "practice/practice_feedback_record.h"
#include "practice/practice_questions_record.h"
#include "practice/practice_run_record.h"
#include "practice/practice_work.h"

namespace parlune::practice {

// Reads a stored plan into a setup without taking the job slot. An unknown plan id is refused as
// invalid.
Result<PracticeSetup, lib::AppError> practice_plan(const platform::CallingWindow& window, const std::string& plan_id,
                                                   const db::DbRepo& db, lib::AppHandle& app);
// Accepts up to four selected questions, or none, and completes the list. The result's
// standardQuestions is true when standard questions had to fill it.
Result<PracticeQuestionSet, lib::AppError> practice_questions(const platform::CallingWindow& window,
                                                              PracticeSetup setup, std::vector<std::string> selected,
                                                              const PracticeAiContext& context);
// Takes one to three turns and up to four planned questions. Success without a value means there
// is no usable follow-up, which callers must keep apart from an error.
Result<std::optional<std::string>, lib::AppError> practice_follow_up(
    const platform::CallingWindow& window, const std::string& language, const std::string& focus,
    const std::vector<PracticeTurn>& turns, const std::vector<std::string>& planned, const PracticeAiContext& context);
// Takes one to six turns and returns one item per turn, in the same order.
Result<PracticeFeedback, lib::AppError> practice_feedback(const platform::CallingWindow& window,
                                                          const std::vector<PracticeTurn>& turns,
                                                          const std::string& language,
                                                          const PracticeAiContext& context);

// The argument names bound here, such as planId, are what the page must send.
void register_practice_ai_commands(lib::CommandRegistry& commands);

}  // namespace parlune::practice
