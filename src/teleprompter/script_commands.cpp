/*
 * Serves the page's list, save, select and delete commands for teleprompter scripts. Each one
 * passes its checks first, then calls storage, and the three that change something announce the
 * profile id only after storage has succeeded. A refusal or storage error returns early, so the
 * page hears of no change that was not stored.
 */
#include "teleprompter/script_commands.h"

#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/teleprompter.h"
#include "lib/error_conversions.h"
#include "profile/saved_profile.h"

namespace parlune::teleprompter {
namespace {

// A failed announcement is only logged: the change is already stored, so the command still reports
// success.
void announce(lib::AppHandle& app, const std::string& profile_id) {
  if (auto sent = app.emit(kTeleprompterChangedEvent, profile_id); !sent) {
    spdlog::warn("teleprompter-changed could not be emitted: {}", sent.error());
  }
}

}  // namespace

Result<void, lib::AppError> validate_teleprompter_script(const TeleprompterScript& script) {
  // Sizes count bytes before trimming, so a title of 238 ASCII letters and 3 spaces has 241 bytes
  // and is refused. Position, company and vacancy may be empty; they have only upper limits.
  const bool valid = base::is_uuid_text(script.id) && script.profileId != profile::kGeneralProfileId &&
                     !base::is_blank(script.profileId) && !base::is_blank(script.title) &&
                     !base::is_blank(script.content) && script.title.size() <= kMaxTitleBytes &&
                     script.position.size() <= kMaxPositionBytes && script.company.size() <= kMaxCompanyBytes &&
                     script.vacancy.size() <= kMaxVacancyBytes && script.content.size() <= kMaxContentBytes;
  if (!valid)
    return unexpected(lib::detailed_error(lib::ErrorKind::Validation, "error.validation", kInvalidScriptText));
  return {};
}

Result<std::vector<TeleprompterScript>, lib::AppError> teleprompter_list(const std::string& profile_id,
                                                                         const db::DbRepo& db) {
  if (auto saved = profile::require_saved_profile(db, profile_id); !saved) return unexpected(saved.error());
  return lib::map_storage_result(db::list_teleprompter_scripts(db, profile_id));
}

Result<void, lib::AppError> teleprompter_save(TeleprompterScript script, lib::AppHandle& app, const db::DbRepo& db) {
  if (auto valid = validate_teleprompter_script(script); !valid) return valid;
  if (auto saved = profile::require_saved_profile(db, script.profileId); !saved) return saved;
  // Trimming comes after validation, which has already refused a blank title, so some text is left
  // here.
  script.title = std::string(base::trim_unicode_space(script.title));
  // The selection and both times sent by the page are overwritten before storing; selecting goes
  // through teleprompter_select.
  script.selected = false;
  script.createdAt = script.updatedAt = base::now_unix_millis();
  // Copied now because the script is moved into the storage call, and the announcement still needs
  // the id.
  const std::string profile_id = script.profileId;
  if (auto stored = lib::map_storage_result(db::save_teleprompter_script(db, std::move(script))); !stored) {
    return stored;
  }
  announce(app, profile_id);
  return {};
}

Result<void, lib::AppError> teleprompter_select(const std::string& profile_id, const std::string& id,
                                                lib::AppHandle& app, const db::DbRepo& db) {
  if (auto saved = profile::require_saved_profile(db, profile_id); !saved) return saved;
  if (auto selected = lib::map_storage_result(db::select_teleprompter_script(db, profile_id, id)); !selected) {
    return selected;
  }
  announce(app, profile_id);
  return {};
}

Result<void, lib::AppError> teleprompter_delete(const std::string& profile_id, const std::string& id,
                                                lib::AppHandle& app, const db::DbRepo& db) {
  // No saved-profile check comes first here, unlike in the other commands; both ids go straight to
  // storage.
  if (auto deleted = lib::map_storage_result(db::delete_teleprompter_script(db, profile_id, id)); !deleted) {
    return deleted;
  }
  announce(app, profile_id);
  return {};
}

// The extractors after each function stand in the order of its parameters, and the quoted names
// are the argument keys the page has to use.
void register_teleprompter_script_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  commands.add("teleprompter_list", teleprompter_list, arg<std::string>("profileId"), lib::state<db::DbRepo>);
  commands.add("teleprompter_save", teleprompter_save, arg<TeleprompterScript>("script"), lib::app_handle,
               lib::state<db::DbRepo>);
  commands.add("teleprompter_select", teleprompter_select, arg<std::string>("profileId"), arg<std::string>("id"),
               lib::app_handle, lib::state<db::DbRepo>);
  commands.add("teleprompter_delete", teleprompter_delete, arg<std::string>("profileId"), arg<std::string>("id"),
               lib::app_handle, lib::state<db::DbRepo>);
}

}  // namespace parlune::teleprompter
