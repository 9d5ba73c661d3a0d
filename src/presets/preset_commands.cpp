/*
 * Captures the current assistant configuration and engine choices as a preset, and later writes
 * such a preset back over the current settings. Saving and applying both take the preferences lock
 * and then the active-session lock, and hold them until they return, so the settings they read and
 * write belong together. Each loaded or merged configuration is validated before anything is
 * stored. Events go out after the store has succeeded, so listeners that reload find the new
 * state.
 */
#include "presets/preset_commands.h"

#include <algorithm>
#include <mutex>

#include <spdlog/spdlog.h>

#include "assistant/config_store.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/productivity/presets.h"
#include "interviews/plan_for_session.h"
#include "lib/error_conversions.h"
#include "preferences/preferences_save.h"
#include "preferences/preferences_store.h"
#include "presets/preset_texts.h"
#include "records/codec.h"
#include "records/ordered_value.h"

namespace parlune::presets {
namespace {

// A failed emit is logged and otherwise ignored: the change is already stored, and reporting an
// error would make the command look as if it had not happened.
void announce(lib::AppHandle& app, std::string_view event, const nlohmann::ordered_json& payload) {
  if (auto emitted = app.emit(event, payload); !emitted)
    spdlog::warn("{} could not be emitted: {}", event, emitted.error());
}

}  // namespace

bool valid_preset_fields(std::string_view id, std::string_view name) {
  // The length is taken from the untrimmed name, in bytes: 160 bytes pass and 161 are refused,
  // even when the excess is spaces that trimming would remove.
  return base::is_uuid_text(id) && !base::is_blank(name) && name.size() <= kMaxPresetNameBytes;
}

Result<SessionPreset, lib::AppError> preset_save(const std::string& id, const std::string& name, lib::AppHandle& app,
                                                 const db::DbRepo& db, app_session::AppSessionState& sessions) {
  if (!valid_preset_fields(id, name)) return unexpected(lib::refusal(texts::kNameInvalid));
  // Keep this order of locks the same in preset_apply; taking them the other way round in one of
  // the two could deadlock the commands against each other.
  const std::lock_guard settings(sessions.preferences_lock);
  // The held id is not examined, because saving is allowed during a session; the guard only keeps
  // it from changing while the snapshot is taken.
  const auto active = sessions.active_session_id.lock();
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  if (auto valid = interviews::validate_config_and_plan(*config, db); !valid) {
    return unexpected(std::move(valid.error()));
  }
  auto preferences = preferences::load_app_preferences(db);
  if (!preferences) return unexpected(std::move(preferences.error()));

  // Copied before the configuration is moved into the preset below; read afterwards, profileId
  // would be in a moved-from state.
  std::optional<std::string> owner = config->profileId;
  const SessionPreset preset{id,
                             std::string(base::trim_unicode_space(name)),
                             std::move(*config),
                             preferences->transcriptionEngine,
                             preferences->answerProvider,
                             preferences->localWhisperModel};
  auto saved = lib::map_storage_result(db::save_preset(db, id, std::move(owner), records::to_json_text(preset)));
  if (!saved) return unexpected(std::move(saved.error()));
  announce(app, kPresetsChangedEvent, nullptr);
  return preset;
}

Result<void, lib::AppError> preset_apply(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                         app_session::AppSessionState& sessions) {
  const std::lock_guard settings(sessions.preferences_lock);
  const auto active = sessions.active_session_id.lock();
  // Both conditions are needed: while a stopped session is finalizing, the active id may already
  // be empty.
  if (*active || sessions.finalizing()) return unexpected(lib::refusal(texts::kSessionRunning));

  auto presets = lib::map_storage_result(db::list_presets(db));
  if (!presets) return unexpected(std::move(presets.error()));
  // The iterator points into the loaded list, so that list has to outlive every use of the preset
  // below.
  const auto preset =
      std::find_if(presets->begin(), presets->end(), [&](const SessionPreset& each) { return each.id == id; });
  if (preset == presets->end()) return unexpected(lib::refusal(texts::kPresetMissing));

  auto current = assistant::load_assistant_config(db, app);
  if (!current) return unexpected(std::move(current.error()));
  assistant::AssistantConfig config = preset->config;
  // These two fields describe the present setup rather than the preset, so the current values
  // replace the ones in the copy.
  config.accessMode = current->accessMode;
  config.setupVersion = current->setupVersion;
  // Validated after the merge, because the merged configuration is the one that gets stored, and
  // the plan it refers to may have changed since the preset was saved.
  if (auto valid = interviews::validate_config_and_plan(config, db); !valid) return valid;
  auto preferences = preferences::load_app_preferences(db);
  if (!preferences) return unexpected(std::move(preferences.error()));
  // The engines come back as saved; a preset stored without them keeps the current ones.
  preferences->transcriptionEngine = preset->transcriptionEngine.value_or(preferences->transcriptionEngine);
  preferences->answerProvider = preset->answerProvider.value_or(preferences->answerProvider);
  preferences->localWhisperModel = preset->localWhisperModel.value_or(preferences->localWhisperModel);

  // Both settings in one transaction; the configuration is announced first.
  return preferences::write_app_preferences(
      *preferences, db, app, [&](const std::string& text) -> Result<void, lib::AppError> {
        // The callback receives the preferences as text and stores them with the configuration in
        // one call; an error returns before the announcement, so no listener hears of a
        // configuration that was not applied.
        auto applied = lib::map_storage_result(db::apply_preset_settings(db, records::to_json_text(config), text));
        if (!applied) return applied;
        announce(app, assistant::kAssistantConfigEvent, records::to_ordered_value(config));
        return {};
      });
}

void register_preset_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  using lib::state;
  commands.add(
      "preset_list", [](const db::DbRepo& db) { return lib::map_storage_result(db::list_presets(db)); },
      state<db::DbRepo>);
  commands.add("preset_save", preset_save, arg<std::string>("id"), arg<std::string>("name"), lib::app_handle,
               state<db::DbRepo>, state<app_session::AppSessionState>);
  commands.add(
      "preset_delete",
      [](const std::string& id, lib::AppHandle& app, const db::DbRepo& db) -> Result<void, lib::AppError> {
        auto deleted = lib::map_storage_result(db::delete_preset(db, id));
        if (!deleted) return deleted;
        announce(app, kPresetsChangedEvent, nullptr);
        return {};
      },
      arg<std::string>("id"), lib::app_handle, state<db::DbRepo>);
  commands.add("preset_apply", preset_apply, arg<std::string>("id"), lib::app_handle, state<db::DbRepo>,
               state<app_session::AppSessionState>);
}

}  // namespace parlune::presets
