// guide_get and guide_save, with "guide-progress" to every window after each
// accepted change; and the reset of the progress by the wipe of all user data.
#pragma once

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "guide/guide_progress_record.h"
#include "guide/guide_state.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::guide {

inline constexpr std::string_view kGuideProgressEvent = "guide-progress";

GuideProgress guide_get(GuideState& state);

// Accepted only when based on the stored revision; a tour step only while no
// session runs or finalizes. A closed tour is stored at step 0 with nothing skipped.
Result<GuideProgress, lib::AppError> guide_save(GuideProgress progress, lib::AppHandle& app,
                                                app_session::AppSessionState& sessions, GuideState& state);

void register_guide_commands(lib::CommandRegistry& commands);

}  // namespace parlune::guide
