// The session presets of the settings page: preset_list, preset_save,
// preset_delete and preset_apply. A preset is a named snapshot of the assistant
// configuration and the three engine choices; applying one rewrites the stored
// configuration and preferences together.
#pragma once

#include <string>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "presets/session_preset_record.h"

namespace parlune::presets {

inline constexpr std::size_t kMaxPresetNameBytes = 160;
inline constexpr std::string_view kPresetsChangedEvent = "presets-changed";

// The id must read as a UUID; the name, as sent, must be 1 to 160 bytes and not blank.
bool valid_preset_fields(std::string_view id, std::string_view name);

// Snapshots the current configuration and engines under the trimmed name, and
// answers the stored preset.
Result<SessionPreset, lib::AppError> preset_save(const std::string& id, const std::string& name, lib::AppHandle& app,
                                                 const db::DbRepo& db, app_session::AppSessionState& sessions);

// Makes the preset's configuration the current one, keeping the current access
// mode and setup version; refused while a session runs or finalizes.
Result<void, lib::AppError> preset_apply(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                         app_session::AppSessionState& sessions);

void register_preset_commands(lib::CommandRegistry& commands);

}  // namespace parlune::presets
