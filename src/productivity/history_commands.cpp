/*
 * Serves the history page by checking the arguments, calling the database and converting storage
 * errors into application errors. Renames, bookmarks and corrections emit history-changed once the
 * database has accepted them. Corrections and deletions first make sure that the session is not
 * live, and keep the active-session lock until their write is done. The export renders the
 * Markdown first and then hands it to the save dialog on the blocking pool.
 */
#include "productivity/history_commands.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "app_session/app_session_state.h"
#include "base/unicode_text.h"
#include "db/productivity/history.h"
#include "db/productivity/session_notes.h"
#include "db/sessions.h"
#include "db/stored_json.h"
#include "lib/core_texts.h"
#include "lib/error_conversions.h"
#include "productivity/export_file.h"
#include "productivity/history_texts.h"
#include "productivity/session_markdown.h"
#include "rt/task_pool.h"

namespace parlune::productivity {
namespace {

// The text limits here are compared with size(), so they count bytes, not characters.
constexpr std::size_t kMaxSearchBytes = 500;
constexpr std::uint32_t kMaxSearchOffset = 100'000;
constexpr std::size_t kMaxTitleBytes = 240;
constexpr std::size_t kMaxCorrectionBytes = 16'000;

using Done = Result<void, lib::AppError>;

// Called after a successful write. A failed emit is only logged, since the stored change stands
// either way.
void announce_history_changed(lib::AppHandle& app) {
  if (auto emitted = app.emit(kHistoryChangedEvent, nullptr); !emitted) {
    spdlog::warn("history-changed could not be emitted: {}", emitted.error());
  }
}

// The live session is this one: it holds the id, or the last session, whose
// id the stop has already cleared, is still being finalised.
bool live_session_is(const std::optional<std::string>& held, app_session::AppSessionState& sessions,
                     std::string_view id) {
  if (held && *held == id) return true;
  // Reached when no id is held or a different one is. The status may name a session that has
  // ended, so its id counts only while finalizing: "s1" is live during its finalization and no
  // longer afterwards.
  return sessions.finalizing() && sessions.status->lock()->session_id == id;
}

Result<std::vector<db::HistoryEntry>, lib::AppError> history_search(const db::HistoryQuery& query,
                                                                    const db::DbRepo& db) {
  // Both limits are inclusive: 500 bytes and offset 100000 pass, 501 bytes or offset 100001 are
  // refused before the database is asked. The text is measured before trimming.
  if (query.text.size() > kMaxSearchBytes || query.offset > kMaxSearchOffset) {
    return unexpected(lib::refusal(kSearchTooLong));
  }
  std::optional<std::string> mode;
  // The mode goes to the search in its stored JSON form; without a mode the optional stays empty.
  if (query.mode) mode = db::to_stored_json(*query.mode);
  return lib::map_storage_result(db::search_history(db, std::string(base::trim_unicode_space(query.text)),
                                                    query.profileId, query.companyId, std::move(mode),
                                                    query.bookmarkedOnly, query.offset));
}

// Blank titles are refused, and the byte limit applies to the title as sent while the trimmed form
// is stored: "  Demo  " counts as 8 bytes and is saved as "Demo".
Done session_rename(const std::string& session_id, const std::string& title, lib::AppHandle& app,
                    const db::DbRepo& db) {
  const auto trimmed = base::trim_unicode_space(title);
  if (trimmed.empty() || title.size() > kMaxTitleBytes) return unexpected(lib::refusal(kTitleLimit));
  auto renamed = lib::map_storage_result(db::rename_session(db, session_id, std::string(trimmed)));
  if (!renamed) return renamed;
  announce_history_changed(app);
  return {};
}

// Takes the wanted state instead of toggling, so the caller decides the result and a repeated
// request asks for the same state.
Done message_bookmark(const std::string& session_id, std::int64_t message_id, bool bookmarked, lib::AppHandle& app,
                      const db::DbRepo& db) {
  auto set = lib::map_storage_result(db::set_message_bookmark(db, session_id, message_id, bookmarked));
  if (!set) return set;
  announce_history_changed(app);
  return {};
}

// Replaces the text of one stored message, for sessions that are no longer live; the live one is
// refused with a text pointing to the overlay.
Done transcript_correct(const std::string& session_id, std::int64_t message_id, const std::string& text,
                        lib::AppHandle& app, const db::DbRepo& db, app_session::AppSessionState& sessions) {
  // The guard lives until the function returns. Releasing it after the check would let the active
  // session change between the check and the write.
  const auto held = sessions.active_session_id.lock();
  if (live_session_is(*held, sessions, session_id)) return unexpected(lib::refusal(kCorrectLiveSession));
  const auto trimmed = base::trim_unicode_space(text);
  // Blank text is refused, so a correction cannot be used to empty a message; 16000 bytes before
  // trimming is still accepted.
  if (trimmed.empty() || text.size() > kMaxCorrectionBytes) {
    return unexpected(lib::refusal(kCorrectionLimit));
  }
  auto corrected = lib::map_storage_result(db::correct_transcript(db, session_id, message_id, std::string(trimmed)));
  if (!corrected) return corrected;
  announce_history_changed(app);
  return {};
}

Done session_delete(const std::string& session_id, const db::DbRepo& db, app_session::AppSessionState& sessions) {
  // Held across the deletion for the same reason as in transcript_correct: the answer of
  // live_session_is must still be true when the rows go.
  const auto held = sessions.active_session_id.lock();
  if (live_session_is(*held, sessions, session_id)) {
    return unexpected(lib::plain_error(lib::ErrorKind::SessionActive, "error.session_active"));
  }
  return lib::map_storage_result(db::delete_session(db, session_id));
}

Done session_export_file(const std::string& session_id, const platform::CallingWindow& window, lib::AppHandle& app,
                         const db::DbRepo& db) {
  // Rendered before the dialog opens, so a session that cannot be rendered fails without first
  // asking the user for a file.
  auto document = render_session_markdown(db, session_id);
  if (!document) return unexpected(std::move(document.error()));
  const auto& words = lib::core_texts(app);
  const platform::SaveFileRequest request{window.label,
                                          {{kMarkdownFilterName, {kMarkdownExtension}}},
                                          kMarkdownFileName,
                                          {words.export_dialog_title, words.dialog_save, words.dialog_cancel}};
  auto& dialogs = app.desktop().dialogs;
  // The dialog waits for the user, so it runs on the blocking pool. The lambda captures locals by
  // reference, which works because this call returns only with the job's outcome; a
  // fire-and-forget call would leave them dangling.
  const auto outcome = rt::try_run_blocking([&] { return export_through_dialog(dialogs, request, *document); });
  // This is a failure of the job itself; a dialog or write that went wrong arrives as an
  // ExportOutcome instead.
  if (!outcome) {
    spdlog::error("session export job failed: {}", outcome.error().message);
    return unexpected(lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
  }
  switch (*outcome) {
    case ExportOutcome::Saved: return {};
    // Cancelling is reported as an error of its own kind, so the page can tell it from a saved
    // file.
    case ExportOutcome::Cancelled: return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
    case ExportOutcome::NotAPath:
      return unexpected(lib::plain_error(lib::ErrorKind::ExportFailed, "error.invalid_file_path"));
    case ExportOutcome::WriteFailed:
      return unexpected(lib::plain_error(lib::ErrorKind::ExportFailed, "error.export_failed"));
  }
  return {};
}

}  // namespace

// The argument descriptors of each command are listed in the order of its handler's parameters;
// change both together. The quoted names are what the pages send, so renaming one breaks its
// callers.
void register_history_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  using lib::optional_arg;
  using lib::state;
  commands.add(
      "session_list",
      [](const std::optional<std::string>& profile_id, const db::DbRepo& db) {
        return lib::map_storage_result(db::list_sessions(db, profile_id));
      },
      optional_arg<std::string>("profileId"), state<db::DbRepo>);
  commands.add(
      "session_messages",
      [](const std::string& session_id, const db::DbRepo& db) {
        return lib::map_storage_result(db::list_messages(db, session_id));
      },
      arg<std::string>("sessionId"), state<db::DbRepo>);
  commands.add(
      "session_details",
      [](const std::string& session_id, const db::DbRepo& db) {
        return lib::map_storage_result(db::load_session_details(db, session_id));
      },
      arg<std::string>("sessionId"), state<db::DbRepo>);
  commands.add("history_search", history_search, arg<db::HistoryQuery>("query"), state<db::DbRepo>);
  commands.add("session_rename", session_rename, arg<std::string>("sessionId"), arg<std::string>("title"),
               lib::app_handle, state<db::DbRepo>);
  commands.add("message_bookmark", message_bookmark, arg<std::string>("sessionId"), arg<std::int64_t>("messageId"),
               arg<bool>("bookmarked"), lib::app_handle, state<db::DbRepo>);
  commands.add("transcript_correct", transcript_correct, arg<std::string>("sessionId"), arg<std::int64_t>("messageId"),
               arg<std::string>("text"), lib::app_handle, state<db::DbRepo>, state<app_session::AppSessionState>);
  commands.add("session_delete", session_delete, arg<std::string>("sessionId"), state<db::DbRepo>,
               state<app_session::AppSessionState>);
  // Answers the Markdown itself, without a dialog or a file; session_export_file starts from the
  // same rendering, so the two give the same document.
  commands.add(
      "session_export_md",
      [](const std::string& session_id, const db::DbRepo& db) { return render_session_markdown(db, session_id); },
      arg<std::string>("sessionId"), state<db::DbRepo>);
  commands.add("session_export_file", session_export_file, arg<std::string>("sessionId"), lib::calling_window,
               lib::app_handle, state<db::DbRepo>);
}

}  // namespace parlune::productivity
