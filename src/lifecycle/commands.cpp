/*
 * Passes one command registry through the registration functions of the subsystems, so that a
 * single call offers it to them all. Command names and handlers stay with their subsystem, as the
 * close guard's set_unsaved_changes does. A new group needs its header included above and its call
 * added to the list.
 */
#include "lifecycle/commands.h"

#include "account/account_commands.h"
#include "assistant/assistant_commands.h"
#include "audio/device_commands.h"
#include "guide/guide_commands.h"
#include "history_ai/history_ai_commands.h"
#include "interviews/interview_commands.h"
#include "ipc/data_state_commands.h"
#include "ipc/data_wipe_commands.h"
#include "ipc/session_commands.h"
#include "ipc/window_commands.h"
#include "job_analysis/job_analysis_commands.h"
#include "knowledge/knowledge_commands.h"
#include "lifecycle/close_guard_commands.h"
#include "lifecycle/installation.h"
#include "lifecycle/interface_language_commands.h"
#include "lifecycle/shutdown.h"
#include "local_stt/commands.h"
#include "practice/practice_commands.h"
#include "preferences/preferences_commands.h"
#include "presets/preset_commands.h"
#include "productivity/history_commands.h"
#include "productivity/meeting_item_commands.h"
#include "profile/profile_commands.h"
#include "profile/question_commands.h"
#include "profile_review/review_commands.h"
#include "reminders/reminder_commands.h"
#include "research/research_commands.h"
#include "secrets/secret_commands.h"
#include "teleprompter/script_commands.h"
#include "teleprompter_voice/voice_follow_commands.h"
#include "updates/update_commands.h"

namespace parlune::lifecycle {

// The registry is only borrowed: it is handed on by reference and not kept here. No result comes
// back from the calls, so nothing here reports a group that failed to register.
void register_application_commands(lib::CommandRegistry& commands) {
  register_installation_commands(commands);
  register_interface_language_commands(commands);
  // Adds set_unsaved_changes, whose handler takes the shared CloseGuard through lib::state.
  register_close_guard_commands(commands);
  preferences::register_preferences_commands(commands);
  assistant::register_assistant_commands(commands);
  presets::register_preset_commands(commands);
  secrets::register_secret_commands(commands);
  account::register_account_commands(commands);
  guide::register_guide_commands(commands);
  audio::register_audio_device_commands(commands);
  local_stt::register_local_model_commands(commands);
  // Kept apart from the close guard's group because resolve_close_request belongs with the
  // shutdown it starts.
  register_shutdown_commands(commands);
  ipc::register_window_commands(commands);
  ipc::register_session_commands(commands);
  knowledge::register_knowledge_commands(commands);
  // The profile namespace registers its questions through a second call, so removing one of the
  // two leaves the other group in place.
  profile::register_profile_commands(commands);
  profile::register_question_commands(commands);
  interviews::register_interview_commands(commands);
  profile_review::register_profile_review_commands(commands);
  job_analysis::register_job_analysis_commands(commands);
  research::register_research_commands(commands);
  practice::register_practice_commands(commands);
  teleprompter::register_teleprompter_script_commands(commands);
  teleprompter_voice::register_voice_follow_commands(commands);
  productivity::register_history_commands(commands);
  history_ai::register_history_ai_commands(commands);
  // The ipc namespace has four separate calls in this list: windows, sessions, the data wipe and
  // the data state.
  ipc::register_data_wipe_command(commands);
  ipc::register_data_state_commands(commands);
  productivity::register_meeting_item_commands(commands);
  reminders::register_reminder_commands(commands);
  updates::register_update_commands(commands);
}

}  // namespace parlune::lifecycle
