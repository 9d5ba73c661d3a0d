/*
 * Serves the page commands that list, read, save, delete and import profiles, with db::DbRepo as
 * the shared store. Storage failures become AppErrors through map_storage_result and end a command
 * early. A save checks the fields, fills a blank digest, checks the budget and stamps a revision
 * before it stores and announces the change. A delete runs under the active-session lock, cancels
 * analysis work, removes the row and then releases the assistant configuration. An import checks
 * the calling window before it reads a file or opens a dialog.
 */
#include "profile/profile_commands.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "assistant/config_store.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "db/profiles.h"
#include "db/settings.h"
#include "lib/background_work.h"
#include "lib/core_texts.h"
#include "lib/error_conversions.h"
#include "lib/window_labels.h"
#include "os/window.h"
#include "profile/budget.h"
#include "profile/digest.h"
#include "profile/import_cv/import_cv.h"
#include "profile/profile_texts.h"
#include "records/codec.h"
#include "records/ordered_value.h"
#include "rt/task_pool.h"

namespace parlune::profile {
namespace {

lib::AppError validation(std::string_view message_id) {
  return lib::plain_error(lib::ErrorKind::Validation, message_id);
}

// Keep the arguments in the order of kBudget's placeholders: the total with its limit, then the
// count of each part.
std::string budget_text(const profile::ProfileTokenBudget& budget) {
  return fmt::format(texts::kBudget, budget.total.count, budget.total.limit, budget.resume.count,
                     budget.jobDescription.count, budget.notes.count, budget.customInstructions.count);
}

// For events sent once a change is stored: a failed emit is logged and does not turn the finished
// command into an error.
void emit_quietly(lib::AppHandle& app, std::string_view event, const nlohmann::ordered_json& payload) {
  if (auto emitted = app.emit(event, payload); !emitted)
    spdlog::warn("{} could not be emitted: {}", event, emitted.error());
}

// The configuration named the deleted profile: it then names no profile, plan
// or reference, and every page hears of it.
Result<void, lib::AppError> release_configuration(const std::string& id, lib::AppHandle& app, const db::DbRepo& db) {
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  // A configuration that names another profile, or none, stays as it is and no event is sent for
  // it.
  if (config->profileId != id) return {};
  config->profileId.reset();
  config->interviewPlanId.reset();
  config->knowledgeIds.clear();
  auto stored = lib::map_storage_result(
      db::set_setting(db, std::string(assistant::kAssistantConfigKey), records::to_json_text(*config)));
  if (!stored) return stored;
  // Sent only after the write succeeded, so that pages do not hear of a configuration that was not
  // stored.
  emit_quietly(app, "assistant-config", records::to_ordered_value(*config));
  return {};
}

}  // namespace

Result<std::vector<profile::Profile>, lib::AppError> profile_list(const db::DbRepo& db) {
  return lib::map_storage_result(db::list_profiles(db));
}

Result<profile::Profile, lib::AppError> profile_get(const std::string& id, const db::DbRepo& db) {
  auto found = lib::map_storage_result(db::get_profile(db, id));
  if (!found) return unexpected(std::move(found.error()));
  // The outer Result fails on a storage error; the inner value is empty when no row has the id,
  // and only that becomes NotFound.
  if (!*found) return unexpected(lib::detailed_error(lib::ErrorKind::NotFound, "error.profile_not_found", id));
  return std::move(**found);
}

Result<profile::ProfileTokenBudget, lib::AppError> profile_token_budget(const profile::Profile& p) {
  // No digest is made here, unlike in profile_save, so with a blank digest the résumé count shown
  // can differ from the one a save checks.
  const std::string_view resume = base::is_blank(p.resumeDigest) ? p.resumeContent : p.resumeDigest;
  return profile::compute_token_budget(resume, p.jobDescription, p.notes, p.customInstructions);
}

// Taken by value because the digest and the revision are set on this copy; the Result carries
// neither back to the caller.
Result<void, lib::AppError> profile_save(profile::Profile p, lib::AppHandle& app, const db::DbRepo& db) {
  if (base::is_blank(p.name)) return unexpected(validation("error.profile_name_empty"));
  if (base::is_blank(p.jobTitle)) return unexpected(validation("error.profile_job_title_empty"));
  if (base::is_blank(p.notesLanguage) || base::is_blank(p.answerLanguage) || base::is_blank(p.codingLanguage)) {
    return unexpected(validation("error.profile_languages_required"));
  }
  // A digest that came with the profile is kept as it is. With digest and résumé both blank, the
  // digest stays blank and the save goes on.
  if (base::is_blank(p.resumeDigest) && !base::is_blank(p.resumeContent)) {
    p.resumeDigest = profile::digest_resume(p.resumeContent);
  }
  // This has to follow the step above: it counts the digest alone, so a digest made just now must
  // already be in place.
  const auto budget = profile::compute_token_budget(p.resumeDigest, p.jobDescription, p.notes, p.customInstructions);
  if (!budget.isValid)
    return unexpected(
        lib::detailed_error(lib::ErrorKind::OverBudget, "error.profile_over_budget", budget_text(budget)));
  // The revision is the save's own, never the page's: review proposals made
  // from the text before this save no longer apply.
  p.updatedAt = base::now_unix_millis();
  if (auto saved = lib::map_storage_result(db::save_profile(db, std::move(p))); !saved) return saved;
  // The row is stored by now, so an error answered from here does not mean that the save was
  // undone.
  if (auto emitted = app.emit(kProfilesChangedEvent, nullptr); !emitted) {
    spdlog::warn("profiles-changed could not be emitted after a save: {}", emitted.error());
    return unexpected(lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
  }
  return {};
}

Result<void, lib::AppError> profile_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions) {
  // The guard must stay a named local: it keeps the check below true until the row and the
  // configuration are both dealt with.
  const auto active = sessions.active_session_id.lock();
  if (*active) return unexpected(lib::plain_error(lib::ErrorKind::SessionActive, "error.session_active"));
  // An analysis of the profile must not store after the profile is gone.
  lib::cancel_app_work(app, {lib::WorkKind::jobAnalysis, lib::WorkKind::voiceFollow});
  // A failed delete leaves here before the configuration is touched or an event is sent.
  if (auto deleted = lib::map_storage_result(db::delete_profile(db, id)); !deleted) return deleted;
  // The row is gone whatever happens to the configuration: the pages hear of it either way.
  auto released = release_configuration(id, app, db);
  emit_quietly(app, kProfileRemovedEvent, id);
  emit_quietly(app, kProfilesChangedEvent, nullptr);
  // A failure to release the configuration is still answered, although the profile is gone by
  // then.
  return released;
}

Result<profile::CvImportResult, lib::AppError> profile_import_cv(const std::optional<std::string>& source_path,
                                                                 const platform::CallingWindow& window,
                                                                 lib::AppHandle& app, profile::CvFileGrant& grant,
                                                                 profile::CvImports& imports) {
  const auto forbidden = [] { return lib::plain_error(lib::ErrorKind::Forbidden, "error.permission_denied"); };
  // Checked first, so that a call from another window reaches neither a file nor a dialog.
  if (window.label != lib::kOverlayLabel && window.label != lib::kSettingsLabel) return unexpected(forbidden());
  if (source_path) {
    // Only the file just dropped on the settings window, once.
    const std::filesystem::path path(*source_path);
    // The conditions run left to right with the grant taken last, so a call from the overlay or
    // with a relative path does not use it up.
    if (window.label != lib::kSettingsLabel || !path.is_absolute() || !profile::take_granted_file(grant, path)) {
      return unexpected(forbidden());
    }
  }
  auto& dialogs = app.desktop().dialogs;
  const auto& words = lib::core_texts(app);
  // The callback captures locals and parameters by reference, so run_cv_import must be done with
  // it before this function returns. Both the dialog and the reading happen inside it.
  return profile::run_cv_import(imports, [&]() -> Result<profile::CvFile, lib::AppError> {
    if (source_path) return profile::read_cv_path(*source_path);
    const platform::OpenFileRequest request{
        window.label,
        {words.cv_filter_name, {std::begin(profile::kCvExtensions), std::end(profile::kCvExtensions)}},
        {words.cv_dialog_title, words.dialog_open, words.dialog_cancel}};
    const auto choice = dialogs.open_file(request);
    // A closed dialog and a choice that is not a path get different error kinds, so the caller can
    // tell them apart. Only Path goes on to the read below.
    switch (choice.outcome) {
      case platform::FileChoice::Outcome::Cancelled:
        return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.file_dialog_cancelled"));
      case platform::FileChoice::Outcome::NotAPath:
        return unexpected(lib::plain_error(lib::ErrorKind::ParseFailed, "error.invalid_file_path"));
      case platform::FileChoice::Outcome::Path: break;
    }
    return profile::read_cv_path(choice.path);
  });
}

// The bindings after each function stand in the order of its parameters. The strings are the names
// used in the page call, such as sourcePath for source_path, so changing one changes what a page
// must send.
void register_profile_commands(lib::CommandRegistry& commands) {
  commands.add("profile_list", profile_list, lib::state<db::DbRepo>);
  commands.add("profile_get", profile_get, lib::arg<std::string>("id"), lib::state<db::DbRepo>);
  commands.add("profile_token_budget", profile_token_budget, lib::arg<profile::Profile>("profile"));
  commands.add("profile_save", profile_save, lib::arg<profile::Profile>("profile"), lib::app_handle,
               lib::state<db::DbRepo>);
  commands.add("profile_delete", profile_delete, lib::arg<std::string>("id"), lib::app_handle, lib::state<db::DbRepo>,
               lib::state<app_session::AppSessionState>);
  commands.add("profile_import_cv", profile_import_cv, lib::optional_arg<std::string>("sourcePath"),
               lib::calling_window, lib::app_handle, lib::state<profile::CvFileGrant>, lib::state<profile::CvImports>);
}

}  // namespace parlune::profile
