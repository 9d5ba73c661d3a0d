/*
 * Defines the table of command names and the lookups over it. At compile time the rows are grouped
 * by name length, and find_command() uses that grouping to compare a name only with rows of equal
 * length. It returns a pointer into the table itself, which command_index() turns into a position;
 * the registry uses that position as the slot for a command's handler. argument_keys() parses a
 * row's key text afresh at each call. Everything here is constant after compilation, so lookups
 * from several threads need no lock.
 */
#include "lib/command_table.h"

#include <array>
#include <cstdint>

namespace parlune::lib {
namespace {

constexpr CommandSort kTask = CommandSort::Task;
// The dispatcher runs such a handler before it returns, so the delivering thread waits for it.
// kTask rows are handed to rt::spawn instead.
constexpr CommandSort kAtOnce = CommandSort::AtOnce;

// Adding or removing a row also means changing kCommandCount in the header. Key text must change
// together with the matching add() call, since the registry refuses a handler whose keys differ in
// name, order or kind. Names must be distinct: a lookup returns the first of two equal rows, so
// the second could never be reached.
constexpr std::array kCommands = std::to_array<CommandRow>({
    // Application shell
    {"installation_marker", "", kTask},
    {"installation_locale", "", kTask},
    {"set_interface_locale", "locale", kTask},
    {"set_unsaved_changes", "dirty", kAtOnce},
    {"resolve_close_request", "leave", kAtOnce},

    // Settings and credentials
    {"preferences_get", "", kTask},
    {"preferences_save", "preferences", kTask},
    {"set_ai_engines", "transcriptionEngine? answerProvider? localWhisperModel?", kTask},
    {"assistant_get", "", kTask},
    {"assistant_save", "config", kTask},
    {"preset_list", "", kTask},
    {"preset_save", "id name", kTask},
    {"preset_apply", "id", kTask},
    {"preset_delete", "id", kTask},
    {"secret_status", "", kTask},
    {"secret_configure", "provider", kTask},
    {"secret_test", "provider", kTask},
    {"secret_delete", "provider", kTask},
    {"open_key_portal", "provider", kTask},
    {"guide_get", "", kTask},
    {"guide_save", "progress", kTask},

    // Audio capture and speech recognition
    {"list_audio_devices", "kind", kTask},
    {"set_audio_device", "kind deviceName?", kTask},
    {"test_audio_capture", "device?", kTask},
    {"autodetect_loopback", "", kTask},
    {"calibrate_echo_gate", "", kTask},
    {"local_models_status", "", kTask},
    {"download_local_model", "model", kTask},
    {"cancel_local_model_download", "", kTask},
    {"delete_local_model", "model", kTask},

    // Live session
    {"start_session", "profileId consentAccepted?", kTask},
    {"stop_session", "", kTask},
    {"finish_meeting", "", kTask},
    {"set_session_paused", "paused", kTask},
    {"attach_events", "", kTask},
    {"get_session_metrics", "", kTask},
    {"force_answer", "", kTask},
    {"cancel_generation", "", kTask},
    {"steer_answer", "direction expectedTurn?", kTask},
    {"correct_last_transcript", "turnSeq text", kTask},

    // Overlay and desktop integration
    {"get_window_mode", "", kTask},
    {"set_window_mode", "stealth? clickThrough? hidden? bgOpacity?", kTask},
    {"main_window_privacy", "enabled?", kTask},
    {"show_overlay", "", kTask},
    {"show_settings", "page?", kTask},
    {"show_practice", "planId?", kTask},
    {"reset_overlay_layout", "", kTask},
    {"set_overlay_docked", "docked", kTask},
    {"hotkeys_get", "", kTask},
    {"hotkeys_set", "action combo", kTask},
    {"solve_screen", "monitor?", kTask},
    {"stealth_self_test", "", kTask},
    {"stealth_pattern_ready", "", kTask},
    {"app_exit", "", kTask},

    // Profiles and interview preparation
    {"profile_list", "", kTask},
    {"profile_get", "id", kTask},
    {"profile_save", "profile", kTask},
    {"profile_delete", "id", kTask},
    {"profile_import_cv", "sourcePath?", kTask},
    {"profile_token_budget", "profile", kTask},
    {"profile_questions", "profile language?", kTask},
    {"profile_review_generate", "sessionId", kTask},
    {"profile_review_list", "sessionId", kTask},
    {"profile_review_decide", "id value?", kTask},
    {"interview_list", "", kTask},
    {"interview_save", "plan", kTask},
    {"interview_delete", "id", kTask},
    {"company_list", "", kTask},
    {"company_save", "company", kTask},
    {"company_delete", "id", kTask},
    {"company_research", "company", kTask},
    {"company_research_cancel", "", kTask},
    {"research_open_source", "url", kTask},
    {"job_analysis_get", "planId language", kTask},
    {"job_analysis_start", "request", kTask},
    {"job_analysis_select", "selection", kTask},
    {"job_analysis_cancel", "requestId", kAtOnce},
    {"knowledge_list", "profileId", kTask},
    {"knowledge_save", "document", kTask},
    {"knowledge_delete", "id profileId", kTask},

    // Practice and teleprompter
    {"practice_plan", "planId", kTask},
    {"practice_bank", "profileId? language add? remove?", kTask},
    {"practice_questions", "setup selected", kTask},
    {"practice_voice", "language question", kTask},
    {"practice_record", "language meter:channel", kTask},
    {"practice_finish", "", kAtOnce},
    {"practice_cancel", "", kAtOnce},
    {"practice_follow_up", "language focus turns planned", kTask},
    {"practice_feedback", "turns language", kTask},
    {"practice_save_run", "run", kTask},
    {"practice_history", "profileId? planId?", kTask},
    {"practice_get_run", "id", kTask},
    {"practice_delete_run", "id", kTask},
    {"teleprompter_list", "profileId", kTask},
    {"teleprompter_save", "script", kTask},
    {"teleprompter_select", "profileId id", kTask},
    {"teleprompter_delete", "profileId id", kTask},
    {"teleprompter_voice_follow", "id events:channel", kTask},
    {"teleprompter_voice_stop", "id", kAtOnce},

    // History, meetings and reminders
    {"session_list", "profileId?", kTask},
    {"session_messages", "sessionId", kTask},
    {"session_details", "sessionId", kTask},
    {"session_rename", "sessionId title", kTask},
    {"session_delete", "sessionId", kTask},
    {"session_export_file", "sessionId", kTask},
    {"session_export_md", "sessionId", kTask},
    {"history_search", "query", kTask},
    {"history_regenerate", "sessionId purpose", kTask},
    {"history_cancel", "", kTask},
    {"message_bookmark", "sessionId messageId bookmarked", kTask},
    {"transcript_correct", "sessionId messageId text", kTask},
    {"meeting_item_save", "item", kTask},
    {"meeting_item_delete", "id sessionId", kTask},
    {"meeting_action_complete", "id sessionId", kTask},
    {"meeting_open_actions", "profileId?", kTask},
    {"reminder_list", "", kTask},
    {"reminder_save", "reminder", kTask},
    {"interview_export_calendar", "planId", kTask},
    {"data_wipe", "", kTask},
    {"data_status", "", kTask},
    {"data_start_fresh", "", kTask},

    // Account and managed AI service
    {"account_status", "", kTask},
    {"account_email", "email createAccount", kTask},
    {"account_verify", "", kTask},
    {"account_google", "", kTask},
    {"account_google_cancel", "", kTask},
    {"account_logout", "", kTask},

    // Support, community, tutorials and updates
    {"account_avatar", "", kTask},
    {"support_list", "", kTask},
    {"support_detail", "ticketId", kTask},
    {"support_create", "input", kTask},
    {"support_reply", "ticketId requestId body", kTask},
    {"support_cancel", "ticketId revision", kTask},
    {"privacy_get", "", kTask},
    {"privacy_save", "version locale sharing", kTask},
    {"privacy_delete_shared", "", kTask},
    {"social_links", "", kTask},
    {"social_open", "service", kTask},
    {"tutorials_list", "", kTask},
    {"tutorial_open", "id", kTask},
    {"practice_curated_questions", "company position stage language", kTask},
    {"updates_status", "", kTask},
    {"updates_check", "", kTask},
    {"updates_install", "", kTask},
    {"updates_cancel", "", kTask},
    {"updates_claim_notice", "", kTask},
    {"updates_dismiss_notice", "", kTask},
});

// Both limits are inclusive and kept by hand. kLongest also sizes the index arrays, so a longer
// name needs it raised; the assertion below stops the build otherwise.
constexpr std::size_t kShortest = 8;  // app_exit
constexpr std::size_t kLongest = 27;  // cancel_local_model_download

// Rows grouped by name length, so a lookup compares only names of its length.
struct LengthIndex {
  // Row numbers ordered by name length. A byte is enough while the table has no more than 255
  // rows, which also covers the running totals in group_start.
  std::array<std::uint8_t, kCommands.size()> rows{};
  // The rows with names of length n lie at positions group_start[n] up to, but not including,
  // group_start[n + 1]. The two extra slots make n + 1 a valid index even for the longest name: 27
  // reads slot 28.
  std::array<std::uint8_t, kLongest + 2> group_start{};
};

// A counting sort in three passes: tally the lengths, add them up into start positions, then place
// each row number.
constexpr LengthIndex build_length_index() {
  LengthIndex index;
  std::array<std::size_t, kLongest + 2> count{};
  for (const auto& row : kCommands) {
    // Tallied one slot too high, so that after the summing below count[n] holds the number of
    // names shorter than n, which is where group n starts.
    ++count[row.name.size() + 1];
  }
  for (std::size_t length = 1; length < count.size(); ++length) {
    count[length] += count[length - 1];
    // app_exit is the only name of 8 characters and none is shorter, so group_start[8] is 0 and
    // group_start[9] is 1. Slot 0 is skipped because it is already zero.
    index.group_start[length] = static_cast<std::uint8_t>(count[length]);
  }
  for (std::size_t row = 0; row < kCommands.size(); ++row) {
    // From here count[n] serves as the next free position of group n and moves on with each row
    // placed, which is why the starts were copied to group_start beforehand. Rows of equal length
    // keep their table order.
    index.rows[count[kCommands[row].name.size()]++] = static_cast<std::uint8_t>(row);
  }
  return index;
}

constexpr bool lengths_within_bounds() {
  for (const auto& row : kCommands) {
    if (row.name.size() < kShortest || row.name.size() > kLongest) return false;
  }
  return true;
}

// The registry sizes its per-command arrays with kCommandCount, so a different row count would
// leave slots unused or index past their end.
static_assert(kCommands.size() == kCommandCount);
// find_command() rejects lengths outside the limits without looking at the table, so a name beyond
// them would be impossible to find.
static_assert(lengths_within_bounds());

constexpr LengthIndex kByLength = build_length_index();

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

const CommandRow* find_command(std::string_view name) {
  // Page-supplied names can have any length. This test must precede the loop, because a name
  // longer than 27 characters would read past the end of group_start.
  if (name.size() < kShortest || name.size() > kLongest) {
    return nullptr;
  }
  // A length that no command has gives equal start and end, so the loop does not run and the
  // result is null. For app_exit it makes a single comparison, at position 0.
  for (std::size_t i = kByLength.group_start[name.size()]; i < kByLength.group_start[name.size() + 1]; ++i) {
    const auto& row = kCommands[kByLength.rows[i]];
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

// Works by pointer distance, so the row must be a reference into the table, as find_command() and
// command_table() give. A copied CommandRow would yield a meaningless index.
std::size_t command_index(const CommandRow& row) { return static_cast<std::size_t>(&row - kCommands.data()); }

// The returned keys are views into the row's text, so they stay valid as long as that text does;
// for table rows that is the whole run. `language meter:channel` gives language as Required and
// meter as Channel, and an empty text gives no keys.
std::vector<ArgumentKey> argument_keys(const CommandRow& row) {
  std::vector<ArgumentKey> keys;
  std::string_view rest = row.keys;
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    // For the last word end is npos, and substr then takes all that remains. Exactly one space
    // must separate words, since a doubled one would produce a required key with an empty name.
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (word.ends_with('?')) {
      keys.push_back({word.substr(0, word.size() - 1), KeyKind::Optional});
    } else if (word.ends_with(":channel")) {
      // 8 is the length of ":channel", so `meter:channel`, 13 characters, leaves the 5 of `meter`.
      keys.push_back({word.substr(0, word.size() - 8), KeyKind::Channel});
    } else {
      keys.push_back({word, KeyKind::Required});
    }
  }
  return keys;
}

}  // namespace parlune::lib
