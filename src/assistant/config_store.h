// The installation's current assistant configuration, one compact JSON text
// under the settings key assistant_config. Until the first save every load gives
// the default, shaped by the installer's locale; loading never writes.
#pragma once

#include <string_view>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"

namespace parlune::assistant {

// The same for every installation; absent keys of a stored value take these values.
AssistantConfig default_assistant_config();

// The stored configuration as read; PreferencesInvalid when it no longer reads.
// With nothing stored, the default, in Indonesian throughout when the set-up
// found the installer's language Indonesian.
Result<AssistantConfig, lib::AppError> load_assistant_config(const db::DbRepo& db, lib::AppHandle& app);

}  // namespace parlune::assistant
