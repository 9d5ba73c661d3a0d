/*
 * Registers the practice commands of every group in one place and adds the two that act on a
 * running job. Those two take PracticeWork directly and never ask for the job slot, so they can
 * get through while a model command holds it.
 */
#include "practice/practice_commands.h"

#include "practice/ai_commands.h"
#include "practice/practice_rules.h"
#include "practice/practice_work.h"
#include "practice/record_command.h"
#include "practice/run_commands.h"
#include "practice/voice_command.h"

namespace parlune::practice {
namespace {

// Both answer at once: they only fire a token of the running job.
Result<void, lib::AppError> practice_finish(const platform::CallingWindow& window, PracticeWork& work) {
  // The refusal is returned as it stands, since the check and the command share a result type.
  if (auto allowed = ensure_practice_window(window.label); !allowed) return allowed;
  finish_practice_job(work);
  return {};
}

Result<void, lib::AppError> practice_cancel(const platform::CallingWindow& window, PracticeWork& work) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return allowed;
  cancel_practice_job(work);
  return {};
}

}  // namespace

// The shared PracticeWork is what links these commands: the last two signal the job that another
// command has begun.
void register_practice_commands(lib::CommandRegistry& commands) {
  register_practice_run_commands(commands);
  register_practice_ai_commands(commands);
  register_practice_record_command(commands);
  register_practice_voice_command(commands);
  commands.add("practice_finish", practice_finish, lib::calling_window, lib::state<PracticeWork>);
  commands.add("practice_cancel", practice_cancel, lib::calling_window, lib::state<PracticeWork>);
}

}  // namespace parlune::practice
