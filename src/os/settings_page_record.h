// The page of the settings window to show (argument of show_settings, payload
// of the event "settings-page").
#pragma once

#include "records/record.h"

namespace parlune::os {

enum class SettingsPage {
  account,
  guide,
  workspace,
  history,
  providers,
  hotkeys,
  appearance,
  privacy,
  diagnostics,
  profile,
  audio,
  teleprompter,
  interviews,
};
PARLUNE_ENUM(SettingsPage, account, guide, workspace, history, providers, hotkeys, appearance, privacy, diagnostics,
             profile, audio, teleprompter, interviews)

}  // namespace parlune::os
