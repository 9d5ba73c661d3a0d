/*
 * Runs one AI pass over a saved session. It loads the session, its context, the profile and the
 * messages, stopping at the first that is unsuitable, then sends the profile texts and a
 * byte-limited slice of the user's speech to the text engine. The drafts that come back are
 * checked against the same in-memory profile and messages the request was built from, so both must
 * stay unchanged until the loop ends. The pending reviews are written last, after the cancellation
 * check, so any earlier return leaves the stored ones as they were.
 */
#include "profile_review/review_run.h"
#include "ai/model_config.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/productivity/session_notes.h"
#include "db/profile_review.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "engines/text_engine.h"
#include "json/writer.h"
#include "lib/error_conversions.h"
#include "profile/saved_profile.h"
#include "profile_review/review_apply.h"
#include "profile_review/review_texts.h"
#include "records/codec.h"

namespace parlune::profile_review {
namespace {

// The user's newest messages whose texts fit the budget together, oldest first.
std::vector<const db::MessageRecord*> recent_speech(const std::vector<db::MessageRecord>& messages) {
  std::vector<const db::MessageRecord*> chosen;
  std::size_t bytes = 0;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->role != "candidate") continue;
    // The first message that does not fit ends the walk, so the slice has no gaps. With
    // newest-first sizes 4000, 4000 and 2000, the third would make 10000, over 9000, and even a
    // small older message is then left out.
    if (bytes + it->content.size() > kTranscriptBudgetBytes) break;
    bytes += it->content.size();
    // These pointers point into the caller's vector, which must outlive them and must not be
    // resized meanwhile.
    chosen.push_back(&*it);
  }
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
}

// Decides whether a draft is kept, using exact byte comparisons only. It searches the full message
// list, not just the slice that was sent, and a field name that profile_review_field does not know
// fails at once.
bool survives(const Draft& draft, profile::Profile& profile, const std::vector<db::MessageRecord>& messages) {
  const std::string* current = profile_review_field(profile, draft.field);
  // The length floor also keeps out empty evidence, which find would report as present in every
  // message.
  if (current == nullptr || draft.evidence.size() < kShortestEvidence) return false;
  // The id, the role and the quote must all match on one message; a true quote under another
  // message's id is refused.
  const bool quoted = std::any_of(messages.begin(), messages.end(), [&](const db::MessageRecord& m) {
    return m.id == draft.messageId && m.role == "candidate" && m.content.find(draft.evidence) != std::string::npos;
  });
  if (!quoted) return false;
  // A replacement needs exactly one place to go: text that is missing from the field, or occurs
  // twice, is ambiguous.
  if (!draft.before.empty() && count_occurrences(*current, draft.before) != 1) return false;
  if (draft.after.empty() || draft.after.size() > kMaxFactBytes) return false;
  // A draft without a before text is an addition, and only notes accept those; the other fields
  // can only have existing text replaced.
  return draft.after != draft.before && (!draft.before.empty() || draft.field == "notes");
}

// Ends when the token fires, whatever the provider does.
}  // namespace

std::string review_request_data(const std::string& job_title, const std::string& notes,
                                const std::string& resume_digest,
                                const std::vector<std::pair<std::int64_t, std::string>>& speech) {
  // The order written here has no effect, since nlohmann::json sorts object keys. The speech array
  // is created explicitly so that it stays [] rather than null with no messages.
  nlohmann::json data = {{"profile", {{"jobTitle", job_title}, {"notes", notes}, {"resumeDigest", resume_digest}}},
                         {"recent_actual_user_speech", nlohmann::json::array()}};
  // Each inner brace pair starts with a string, so nlohmann::json builds an object from them, not
  // a nested array.
  for (const auto& [id, text] : speech)
    data["recent_actual_user_speech"].push_back({{"messageId", id}, {"text", text}});
  return json::write(data);
}

Result<Output, lib::AppError> read_review_reply(std::string_view reply) {
  // The outer trim comes first because the fence checks look only at the very ends. The longer
  // ```json prefix is removed before the bare one, or the word json would be left in front of the
  // data.
  std::string_view text = base::trim_unicode_space(reply);
  while (text.starts_with("```json")) text.remove_prefix(7);
  while (text.starts_with("```")) text.remove_prefix(3);
  while (text.ends_with("```")) text.remove_suffix(3);
  // Trims again for the line breaks left inside the fence. The reader's detailed error is dropped
  // in favour of one fixed text.
  auto output = records::from_json_text<Output>(base::trim_unicode_space(text));
  if (!output) return unexpected(lib::refusal(texts::kReplyUnreadable));
  return std::move(*output);
}

Result<std::vector<ProfileReview>, lib::AppError> run_profile_review(const db::DbRepo& db, lib::AppHandle& app,
                                                                     const std::string& session_id,
                                                                     const rt::CancellationToken& token) {
  auto session = lib::map_storage_result(db::get_session(db, session_id));
  if (!session) return unexpected(std::move(session.error()));
  // Two layers are checked for each lookup: the outer result reports a storage failure, the inner
  // one a row that does not exist.
  if (!*session) return unexpected(lib::refusal(texts::kSessionNotFound));
  const auto& record = **session;
  if (!record.endedAt || !record.saveTranscript || record.profileId == profile::kGeneralProfileId) {
    return unexpected(lib::refusal(texts::kSessionNotReviewable));
  }
  auto context = lib::map_storage_result(db::get_session_context(db, session_id));
  if (!context) return unexpected(std::move(context.error()));
  if (!*context) return unexpected(lib::refusal(texts::kContextNotFound));
  const auto mode = (*context)->mode;
  if (mode != assistant::AssistantMode::interview && mode != assistant::AssistantMode::technical) {
    return unexpected(lib::refusal(texts::kNotInterview));
  }
  auto found = lib::map_storage_result(db::get_profile(db, record.profileId));
  if (!found) return unexpected(std::move(found.error()));
  if (!*found) return unexpected(lib::refusal(texts::kProfileNotFound));
  profile::Profile profile = std::move(**found);
  auto messages = lib::map_storage_result(db::list_messages(db, session_id));
  if (!messages) return unexpected(std::move(messages.error()));

  const auto speech = recent_speech(*messages);
  if (speech.empty()) return unexpected(lib::refusal(texts::kNoTranscript));
  std::vector<std::pair<std::int64_t, std::string>> sent;
  for (const auto* message : speech) sent.emplace_back(message->id, message->content);
  std::string data = review_request_data(profile.jobTitle, profile.notes, profile.resumeDigest, sent);
  // Measures the serialized text, so JSON escapes and key names count too. With speech near its
  // 9000 bytes, about 6000 remain for the profile texts and the JSON around them.
  if (data.size() > kMaxRequestBytes) return unexpected(lib::refusal(texts::kContextTooLarge));

  auto models = ai::models_or(ai::parse_model_config(ai::shipped_model_config()), lib::refusal(texts::kInvalidModels));
  if (!models) return unexpected(std::move(models.error()));
  auto engine = engines::text_engine(app, *models, token);
  if (!engine) return unexpected(std::move(engine.error()));

  ai::ChatRequest request{.instructions = texts::kInstruction,
                          .messages = {ai::ChatMessage{.role = "user", .content = std::move(data)}},
                          .images = {},
                          .model = {},
                          .reasoning_effort = "low",
                          .max_output_tokens = kReviewOutputTokens};
  auto reply = engines::complete_text(*engine, std::move(request), kMaxReplyBytes, token);
  // Only the engine's length error is given its own wording, so it has to be tested before the
  // general branch that passes errors on unchanged.
  if (!reply && reply.error() == engines::reply_too_long_error()) return unexpected(lib::refusal(texts::kReplyTooLong));
  if (!reply) return unexpected(std::move(reply.error()));
  auto output = read_review_reply(*reply);
  if (!output) return unexpected(std::move(output.error()));

  std::vector<ProfileReview> reviews;
  // The cap applies before the checks: of seven drafts the last two are ignored even if the first
  // five all fail.
  const std::size_t considered = std::min(output->suggestions.size(), kSuggestionsConsidered);
  for (std::size_t i = 0; i < considered; ++i) {
    const Draft& draft = output->suggestions[i];
    if (!survives(draft, profile, *messages)) continue;
    // The revision is the updatedAt read before the request, so it marks the profile the draft was
    // checked against, not the one current at saving time.
    reviews.push_back(ProfileReview{.id = base::new_uuid_v4(),
                                    .sessionId = session_id,
                                    .profileId = profile.id,
                                    .field = draft.field,
                                    .before = draft.before,
                                    .after = draft.after,
                                    .evidence = draft.evidence,
                                    .messageId = draft.messageId,
                                    .profileRevision = profile.updatedAt});
  }
  // The last point where cancelling still prevents the write; a token that fires after this line
  // no longer stops it.
  if (token.is_cancelled()) return unexpected(lib::refusal(texts::kCancelled));
  // An empty list is passed on as well, so a review with no surviving draft still reaches the
  // replacement step.
  auto stored = lib::map_storage_result(db::replace_pending_reviews(db, session_id, reviews));
  if (!stored) return unexpected(std::move(stored.error()));
  return reviews;
}

}  // namespace parlune::profile_review
