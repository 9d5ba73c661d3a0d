/*
 * Turns one stored session into Markdown in two steps: a reader loads the session, its details and
 * its messages from the database and stops at the first failure, and a writer builds the text from
 * those records alone. Messages are written in the order given, each joined by message id to its
 * correction and its answer sources. The meeting items follow once, after the last message.
 */
#include "productivity/session_markdown.h"

#include <algorithm>

#include "base/unicode_text.h"
#include "lib/error_conversions.h"
#include "productivity/history_texts.h"

namespace parlune::productivity {
namespace {

std::string_view kind_label(MeetingItemKind kind) {
  switch (kind) {
    case MeetingItemKind::decision: return kMarkdownDecision;
    case MeetingItemKind::action: return kMarkdownAction;
    case MeetingItemKind::question: return kMarkdownOpenQuestion;
  }
  // Reached when the kind is none of the cases above; the item is then written with nothing before
  // its colon.
  return "";
}

// An unmeasured timing is skipped, and a message with none gets no line. With sttMs 120, no ttftMs
// and totalMs 900, two parts are joined by one " | ".
void append_timings(std::string& out, const db::MessageRecord& message) {
  std::string parts;
  const auto part = [&](std::string_view name, const std::optional<std::uint32_t>& ms) {
    if (!ms) return;
    if (!parts.empty()) parts += " | ";
    parts += std::string(name) + ": " + std::to_string(*ms) + "ms";
  };
  part("STT", message.sttMs);
  part("TTFT", message.ttftMs);
  part(kMarkdownTotalTime, message.totalMs);
  if (!parts.empty()) out += "*" + parts + "*\n\n";
}

template <class Range, class Id>
auto find_by_message(const Range& range, Id id) {
  // The first match wins. Without one the result is the end iterator, so callers compare with
  // end() before reading it.
  return std::ranges::find_if(range, [&](const auto& each) { return each.messageId == id; });
}

}  // namespace

std::string session_markdown(const db::SessionRecord& session, const db::SessionDetails& details,
                             const std::vector<db::MessageRecord>& messages) {
  // Start and end times go out as the stored numbers, not as calendar dates.
  std::string out = "# " + session.title + "\n\n" + kMarkdownStarted + std::to_string(session.startedAt) + "\n";
  if (session.endedAt) out += kMarkdownEnded + std::to_string(*session.endedAt) + "\n";
  if (session.interrupted) out += std::string(kMarkdownInterrupted) + "\n";
  out += "\n";

  for (const auto& message : messages) {
    out += std::string("### ") + kMarkdownTurn + std::to_string(message.turnSeq) + " \u2014 " + message.role + "\n";
    append_timings(out, message);
    out += std::string(base::trim_unicode_space(message.content)) + "\n\n";
    if (auto c = find_by_message(details.corrections, message.id); c != details.corrections.end()) {
      out += kMarkdownOriginalText + std::to_string(c->revision) + "):\n\n" + c->originalText + "\n\n";
    }
    if (auto s = find_by_message(details.answerSources, message.id); s != details.answerSources.end()) {
      for (const auto& passage : s->sources) {
        out += "[" + passage.citation + "] " + passage.title + " \u00B7 " + kMarkdownPassage +
               std::to_string(passage.paragraph) + "\n\n" + passage.excerpt + "\n\n";
      }
    }
  }

  if (!details.items.empty()) {
    out += std::string("## ") + kMarkdownMeetingResults + "\n\n";
    for (const auto& item : details.items) {
      out += std::string("- [") + (item.done ? "x" : " ") + "] " + std::string(kind_label(item.kind)) + ": " +
             item.text + " \u00B7 " + (item.reviewed ? kMarkdownReviewed : kMarkdownSuggested) + "\n";
      out += std::string("  ") + kMarkdownOwner + item.owner + " \u00B7 " + kMarkdownDue + item.dueDate + "\n";
    }
  }
  return out;
}

Result<std::string, lib::AppError> render_session_markdown(const db::DbRepo& db, std::string_view session_id) {
  const std::string id(session_id);
  auto session = lib::map_storage_result(db::get_session(db, id));
  if (!session) return unexpected(std::move(session.error()));
  // Two levels are checked: the result says whether the read worked, the value inside it whether a
  // session has this id.
  if (!*session) return unexpected(lib::detailed_error(lib::ErrorKind::NotFound, "error.session_not_found", id));
  // Tested before details and messages are read, so a session whose transcript is not kept is
  // refused without loading its content.
  if (!(*session)->saveTranscript)
    return unexpected(lib::detailed_error(lib::ErrorKind::NotSaved, "error.session_not_saved", id));
  auto details = lib::map_storage_result(db::load_session_details(db, id));
  if (!details) return unexpected(std::move(details.error()));
  auto messages = lib::map_storage_result(db::list_messages(db, id));
  if (!messages) return unexpected(std::move(messages.error()));
  return session_markdown(**session, *details, *messages);
}

}  // namespace parlune::productivity
