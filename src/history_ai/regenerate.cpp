/*
 * Makes a stored session's answer again with the AI and appends it as a new assistant message. The
 * command entry claims the history job slot, puts a watchdog over the claim's token and hands the
 * watchdog's token to the update, which reads session, configuration, profile and transcript, asks
 * the engine and then writes. The request runs without the session lock, so the transcript read at
 * the start is compared with a second read inside the write transaction before anything is
 * inserted. The `writing` flag, owned by the entry and set by the update, separates a run that can
 * still end as cancelled or timed out from one whose storage outcome counts.
 */
#include "history_ai/regenerate.h"

#include <spdlog/spdlog.h>

#include <optional>
#include <utility>
#include <vector>

#include "account/account_error.h"
#include "account/account_state.h"
#include "ai/model_config.h"
#include "ai/prompt/answer_prompt_context.h"
#include "ai/prompt/answer_request.h"
#include "ai/prompt/prompt_text.h"
#include "assistant/config_store.h"
#include "assistant/default_answer_context.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "db/productivity/meeting_items.h"
#include "db/productivity/session_notes.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "db/sqlite/transaction.h"
#include "db/stored_json.h"
#include "engines/service_route.h"
#include "engines/text_engine.h"
#include "history_ai/update_texts.h"
#include "knowledge/selected_passages.h"
#include "lib/error_conversions.h"
#include "productivity/history_texts.h"
#include "productivity/meeting_items.h"
#include "profile/profile_record.h"
#include "records/codec.h"
#include "rt/watchdog.h"

namespace parlune::history_ai {
namespace {

using assistant::AssistantMode;
using Done = Result<void, lib::AppError>;

// Both the first read and the re-read before the write pass through this filter, so a message
// added meanwhile under a non-transcript role does not count as a change. The stored order is
// kept, which the comparison depends on.
std::vector<db::MessageRecord> transcript_of(std::vector<db::MessageRecord> messages) {
  std::erase_if(messages, [](const db::MessageRecord& m) { return !db::is_transcript_role(m.role); });
  return messages;
}

// Meeting: every line with its turn and speaker; otherwise the other party's last words.
std::string transcript_text(const std::vector<db::MessageRecord>& transcript, AssistantMode mode) {
  if (mode != AssistantMode::meeting) {
    // Searched from the end: with interviewer "A", then interviewer "C", then a line of another
    // role, the result is "C". Without an interviewer line the text stays empty and the caller
    // refuses it as blank.
    for (auto it = transcript.rbegin(); it != transcript.rend(); ++it) {
      if (it->role == "interviewer") return it->content;
    }
    return {};
  }
  std::string text;
  for (const auto& message : transcript) {
    if (!text.empty()) text += '\n';
    // Turn 3 of role "interviewer" with content "Hello" becomes "[T3] interviewer: Hello".
    text += "[T" + std::to_string(message.turnSeq) + "] " + message.role + ": " + message.content;
  }
  return text;
}

// The four-iterator std::equal is false for different lengths, so an added or removed line counts
// as a change just like an edited one. Order matters too; a different turn number alone does not.
bool same_transcript(const std::vector<db::MessageRecord>& before, const std::vector<db::MessageRecord>& now) {
  return std::equal(
      before.begin(), before.end(), now.begin(), now.end(),
      [](const db::MessageRecord& a, const db::MessageRecord& b) { return a.id == b.id && a.content == b.content; });
}

// What the update stores, decided before the session's lock is taken.
struct UpdateWrite {
  std::vector<db::MessageRecord> transcript;  // as read before the request
  db::NewMessage message;
  std::string sources;
  // Stays empty unless the session's mode is meeting.
  std::vector<productivity::MeetingItem> items;
};

enum class WriteOutcome { Stored, TranscriptChanged };

// The re-read, the message, its sources and the items: all or nothing.
Result<WriteOutcome, db::DbError> write_update(db::Connection& c, const UpdateWrite& write) {
  // Read on the transaction's own connection, so that the comparison and the inserts below belong
  // to one unit.
  auto now = db::list_messages_on(c, write.message.session_id);
  if (!now) return unexpected(std::move(now.error()));
  // A value and not an error, because nothing has been written yet and the caller gives this
  // outcome its own refusal text.
  if (!same_transcript(write.transcript, transcript_of(std::move(*now)))) return WriteOutcome::TranscriptChanged;
  auto inserted = db::insert_message_on(c, write.message);
  if (!inserted) return unexpected(std::move(inserted.error()));
  // With no message id there is nothing to attach sources to, so the items are skipped as well and
  // the caller still reports success.
  if (!*inserted) return WriteOutcome::Stored;  // the session keeps no transcript any more
  if (auto saved = db::save_answer_sources_on(c, **inserted, write.sources); !saved) {
    return unexpected(std::move(saved.error()));
  }
  for (const auto& item : write.items) {
    if (auto saved = db::save_meeting_item_on(c, item, true); !saved) return unexpected(std::move(saved.error()));
  }
  return WriteOutcome::Stored;
}

}  // namespace

Done regenerate_history_answer(const UpdateServices& services, const std::string& session_id, AssistantMode purpose,
                               const rt::CancellationToken& token, bool& writing) {
  const auto& db = services.db;
  auto found = lib::map_storage_result(db::get_session(db, session_id));
  if (!found) return unexpected(std::move(found.error()));
  if (!*found) return unexpected(lib::refusal(texts::kSessionNotFound));
  const db::SessionRecord session = std::move(**found);
  // Both are needed: an end time, so the transcript is no longer growing, and the choice to save
  // it.
  if (!session.endedAt || !session.saveTranscript) return unexpected(lib::refusal(texts::kSessionNotEnded));

  auto current = assistant::load_assistant_config(db, services.app);
  if (!current) return unexpected(std::move(current.error()));
  auto stored = lib::map_storage_result(db::get_session_context(db, session_id));
  if (!stored) return unexpected(std::move(stored.error()));
  // The session's own stored configuration wins and the current one is only the fallback.
  // `current` is still used on its own further down, to decide whether the managed service is in
  // use.
  assistant::AssistantConfig config = stored->value_or(*current);

  if (config.mode == AssistantMode::teleprompter) {
    // `purpose` matters only for a teleprompter session, whose mode says nothing about the kind of
    // answer wanted. For other modes it is ignored and the stored mode stands.
    if (purpose == AssistantMode::teleprompter) return unexpected(lib::refusal(texts::kChoosePurpose));
    config.mode = purpose;
  }
  // The general profile is expressed as "no profile" in the configuration, while its record is
  // still loaded below by the session's own id.
  config.profileId =
      session.profileId == profile::kGeneralProfileId ? std::nullopt : std::optional<std::string>(session.profileId);
  config.interviewPlanId.reset();
  auto profile = lib::map_storage_result(db::get_profile(db, session.profileId));
  if (!profile) return unexpected(std::move(profile.error()));
  if (!*profile) return unexpected(lib::refusal(texts::kProfileNotFound));

  auto messages = lib::map_storage_result(db::list_messages(db, session_id));
  if (!messages) return unexpected(std::move(messages.error()));
  auto transcript = transcript_of(std::move(*messages));
  const std::string text = transcript_text(transcript, config.mode);
  // Counts bytes of the text that would be sent: exactly 96,000 passes, 96,001 is refused. In
  // meeting mode this includes the turn and role prefixes; otherwise only the one chosen line is
  // measured.
  if (base::is_blank(text) || text.size() > kMaxTranscriptBytes) {
    return unexpected(lib::refusal(texts::kTranscriptLimit));
  }

  // Only the end of the text is the search query, so in a long meeting the latest lines decide
  // which passages are found.
  auto passages = knowledge::retrieve_selected_passages(db, config.profileId, config.knowledgeIds,
                                                        base::last_chars(text, knowledge::kQueryChars));
  if (!passages) return unexpected(std::move(passages.error()));

  ai::AnswerPromptContext context = assistant::default_answer_context();
  ai::fill_answer_context(context, config, **profile);
  // Set after the fill, so that the fill cannot overwrite it.
  context.reference_documents = records::to_json_text(*passages);

  auto models = ai::invalid_answer_model_error(ai::parse_model_config(ai::shipped_model_config()));
  if (!models) return unexpected(std::move(models.error()));
  // The update's own word for a missing account, where other text jobs say Configuration.
  if (engines::uses_managed_service(*current) && !services.app.states().find<account::AccountState>()) {
    return unexpected(account::account_unavailable_error());
  }
  auto engine = engines::text_engine(services.app, *models, token, engines::TextModel::answerProvider);
  if (!engine) return unexpected(std::move(engine.error()));

  auto request = ai::build_answer_request(context, text);
  auto answer = engines::complete_text(*engine, std::move(request), kMaxAnswerBytes, token);
  // Only the over-length error is reworded for this command; other engine errors pass through
  // unchanged.
  if (!answer && answer.error() == engines::reply_too_long_error()) {
    return unexpected(lib::refusal(texts::kAnswerTooLong));
  }
  if (!answer) return unexpected(std::move(answer.error()));
  // Serves as a completeness test only. The extracted block is dropped and the whole reply is
  // stored.
  if (!ai::extract_script_block(*answer)) return unexpected(lib::refusal(texts::kAnswerIncomplete));
  if (token.is_cancelled()) return unexpected(lib::refusal(texts::kCancelled));

  UpdateWrite write;
  std::uint32_t last_turn = 0;
  productivity::TurnNumbers turns;
  for (const auto& message : transcript) {
    // The new message takes the highest turn number, not the last one read: turns 1, 4, 2 give 4.
    // The transcript cannot be empty here, because blank text was refused above.
    last_turn = std::max(last_turn, message.turnSeq);
    turns.insert(message.turnSeq);
  }
  // Must come before the reply is moved into the message below, since the items are parsed from
  // it.
  if (config.mode == AssistantMode::meeting) {
    write.items = productivity::parse_meeting_items(*answer, session_id, turns);
  }
  write.transcript = std::move(transcript);
  // The same passages that went into the prompt, so the stored sources match what the model was
  // given.
  write.sources = db::to_stored_json(*passages);
  write.message = db::NewMessage{.session_id = session_id,
                                 .turn_seq = last_turn,
                                 .role = "assistant",
                                 .content = std::move(*answer),
                                 .provider = texts::kProvider,
                                 .model = engine->model,
                                 .created_at = base::now_unix_millis()};

  // Held to the end, so a correction, a deletion or a wipe waits for the result.
  const auto held = services.sessions.active_session_id.lock();
  // Waiting for the lock may take a while, so the token is asked once more. After this line it is
  // not consulted again.
  if (token.is_cancelled()) return unexpected(lib::refusal(texts::kCancelled));
  // Set before the hand-over, so that a time limit reached during the transaction cannot replace
  // its real outcome in the caller.
  writing = true;
  auto written = lib::map_storage_result(db.run([write = std::move(write)](db::Connection& c) {
    return db::in_transaction(c, [&](db::Connection& t) { return write_update(t, write); });
  }));
  if (!written) return unexpected(std::move(written.error()));
  if (*written == WriteOutcome::TranscriptChanged) return unexpected(lib::refusal(texts::kTranscriptChanged));
  // The data is already stored, so a failed event is logged and the update still succeeds.
  if (auto emitted = services.app.emit(productivity::kHistoryChangedEvent, nullptr); !emitted) {
    spdlog::warn("history-changed could not be emitted after an update: {}", emitted.error());
  }
  return {};
}

Done history_regenerate(const std::string& session_id, AssistantMode purpose, const UpdateServices& services,
                        HistoryWork& work) {
  // Declared outside the block so that the claim outlives the two locks and lasts for the whole
  // run.
  std::optional<HistoryWorkClaim> claim;
  {
    // Session lock first, then job lock, both held while the check and the claim are made. They
    // must be released before the update starts, because it locks active_session_id again itself.
    const auto held = services.sessions.active_session_id.lock();
    if (*held || services.sessions.finalizing()) return unexpected(lib::refusal(texts::kLiveSession));
    auto job = work.job.lock();
    claim = HistoryWorkClaim::claim(work, *job, services.app.states().find<lib::BackgroundWork>().get());
    if (!claim) return unexpected(lib::refusal(texts::kAnotherUpdate));
  }
  // Declared after the claim whose token it watches, so it is destroyed before it.
  const rt::Watchdog watchdog(claim->token(), work.time_limit());
  bool writing = false;
  auto result = regenerate_history_answer(services, session_id, purpose, watchdog.token(), writing);
  // Abandoned before its writes: the reason is the answer.
  if (!writing) {
    // Replaces whatever the update returned, for instance an engine error that was only the effect
    // of the time limit. If the watchdog did not fire, the update's own result stands.
    if (const auto reason = watchdog.fired()) {
      return unexpected(lib::refusal(*reason == rt::RaceLoss::TimedOut ? texts::kTimedOut : texts::kCancelledUsage));
    }
  }
  return result;
}

}  // namespace parlune::history_ai
