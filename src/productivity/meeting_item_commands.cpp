/*
 * Lets the user save, delete and complete meeting items and list the open actions. The three
 * commands that write pass their database result through one helper, which emits history-changed
 * on success and hands an error back untouched.
 */
#include "productivity/meeting_item_commands.h"

#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "base/unicode_text.h"
#include "db/productivity/meeting_items.h"
#include "lib/error_conversions.h"
#include "productivity/history_texts.h"
#include "productivity/meeting_items.h"

namespace parlune::productivity {
namespace {

using Done = Result<void, lib::AppError>;

// The argument is evaluated before the call, so the write has finished by the time the event goes
// out. A failed emit is logged and the command still succeeds.
Done announced(Done done, lib::AppHandle& app) {
  if (!done) return done;
  if (auto emitted = app.emit(kHistoryChangedEvent, nullptr); !emitted) {
    spdlog::warn("history-changed could not be emitted: {}", emitted.error());
  }
  return {};
}

// Every save by the user confirms the item.
Done meeting_item_save(MeetingItem item, lib::AppHandle& app, const db::DbRepo& db) {
  // Validation comes first and rejects blank text, so the trimming below cannot leave an empty
  // item. The length limit therefore applies to the text as sent.
  if (auto invalid = validate_meeting_item(item)) return unexpected(std::move(*invalid));
  item.text = std::string(base::trim_unicode_space(item.text));
  // This flag and the time overwrite whatever the page sent, so a caller cannot store an
  // unconfirmed item or a time of its own.
  item.reviewed = true;
  item.updatedAt = base::now_unix_millis();
  return announced(lib::map_storage_result(db::save_meeting_items(db, std::move(item), false)), app);
}

}  // namespace

void register_meeting_item_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  using lib::state;
  commands.add("meeting_item_save", meeting_item_save, arg<MeetingItem>("item"), lib::app_handle, state<db::DbRepo>);
  commands.add(
      "meeting_item_delete",
      [](const std::string& id, const std::string& session_id, lib::AppHandle& app, const db::DbRepo& db) {
        // The database call takes the session id first, the reverse of the command's parameters.
        // Both are strings, so the compiler would not notice a swap.
        return announced(lib::map_storage_result(db::delete_meeting_item(db, session_id, id)), app);
      },
      arg<std::string>("id"), arg<std::string>("sessionId"), lib::app_handle, state<db::DbRepo>);
  commands.add(
      "meeting_action_complete",
      [](const std::string& id, const std::string& session_id, lib::AppHandle& app, const db::DbRepo& db) {
        return announced(lib::map_storage_result(db::complete_meeting_action(db, session_id, id)), app);
      },
      arg<std::string>("id"), arg<std::string>("sessionId"), lib::app_handle, state<db::DbRepo>);
  commands.add(
      "meeting_open_actions",
      [](const std::optional<std::string>& profile_id, const db::DbRepo& db) {
        return lib::map_storage_result(db::list_open_actions(db, profile_id));
      },
      lib::optional_arg<std::string>("profileId"), state<db::DbRepo>);
}

}  // namespace parlune::productivity
