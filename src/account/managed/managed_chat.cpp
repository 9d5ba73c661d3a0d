/*
 * Streams one managed answer from its own task into a channel whose receiving end the caller gets
 * at once. The request is checked and turned into JSON first, so a malformed one costs no lock and
 * no traffic; then come the vision check for an image and the authorization. While the response
 * arrives, error bodies are collected for mapping, and event-stream bodies go through AnswerLines,
 * which passes each text piece to the channel. A failure is sent as the last item in place of the
 * closing chunk.
 */
#include "account/managed/managed_chat.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "account/managed/answer_lines.h"
#include "account/managed/authorized_request.h"
#include "account/managed/managed_errors.h"
#include "account/managed/managed_texts.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "json/writer.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

constexpr std::size_t kMaxImageBytes = 650000;
// Applies once to the instructions and once to the messages taken together.
constexpr std::size_t kMaxContextUnits = 16000;
constexpr std::size_t kMaxMessages = 8;
constexpr std::size_t kMaxErrorBodyBytes = 128000;

using Sender = rt::Sender<ai::ChatStreamItem>;

ai::ProviderError bad(std::string_view text) { return ai::ProviderError::bad_response(std::string(text)); }

ai::ChatStreamChunk chunk(std::string text = {}) {
  return ai::ChatStreamChunk{.text = std::move(text), .model = "managed"};
}

// The longest prefix of at most `units` UTF-16 code units.
std::string_view utf16_prefix(std::string_view text, std::size_t units) {
  std::size_t pos = 0;
  std::size_t used = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = base::next_char(text, next);
    // A character above 0xFFFF takes a surrogate pair. With 3 units, "ab" followed by such a
    // character stops after "ab", since the pair needs 2 and only 1 is left, so no pair is split.
    const std::size_t width = c > 0xFFFF ? 2 : 1;
    if (used + width > units) break;
    used += width;
    pos = next;
  }
  return text.substr(0, pos);
}

// The size is that of the whole data URL, prefix and Base64 included, not of the decoded picture.
bool allowed_image(const std::string& image) {
  return image.size() <= kMaxImageBytes &&
         (image.starts_with("data:image/jpeg;base64,") || image.starts_with("data:image/png;base64,"));
}

// The checks and the selection of messages, all before anything is locked or sent.
Result<nlohmann::json, ai::ProviderError> answer_body(const ai::ChatRequest& request) {
  if (request.images.size() > 1 || (request.images.size() == 1 && !allowed_image(request.images[0]))) {
    return unexpected(bad(managed_texts::kImageTooLarge));
  }
  const auto too_long = managed_texts::kContextTooLong;
  // The prefix is as long as the text only when the instructions fit into the limit.
  if (utf16_prefix(request.instructions, kMaxContextUnits).size() != request.instructions.size() ||
      request.messages.size() > kMaxMessages) {
    return unexpected(bad(too_long));
  }
  std::size_t total = 0;
  for (const auto& message : request.messages) {
    if (message.role != "user" && message.role != "assistant") return unexpected(bad(too_long));
    total += base::count_utf16_units(message.content);
  }
  if (total > kMaxContextUnits) {
    return unexpected(bad(managed_texts::kTranscriptTooLong));
  }
  nlohmann::json messages = nlohmann::json::array();
  std::size_t budget = kMaxContextUnits;
  std::vector<nlohmann::json> kept;
  // Goes from the newest message to the oldest, and the loop below turns the kept ones round
  // again, so they are sent in their original order. Empty messages are left out; if nothing else
  // was there, the check after it reports a missing context.
  for (auto it = request.messages.rbegin(); it != request.messages.rend(); ++it) {
    if (budget == 0) continue;
    const auto content = utf16_prefix(it->content, budget);
    if (content.empty()) continue;
    budget -= base::count_utf16_units(content);
    kept.push_back({{"content", std::string(content)}, {"role", it->role}});
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) messages.push_back(std::move(*it));
  if (request.instructions.empty() || messages.empty()) return unexpected(bad(managed_texts::kNoAnswerContext));
  nlohmann::json body = {
      {"instructions", request.instructions}, {"messages", std::move(messages)}, {"requestId", base::new_uuid_v4()}};
  if (!request.images.empty()) body["image"] = request.images[0];
  return body;
}

bool event_stream_type(std::optional<std::string_view> type) {
  if (!type || type->empty()) return false;
  for (char c : *type) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\t' && (byte < 32 || byte > 126)) return false;
  }
  // A search instead of a comparison lets parameters through, as in "text/event-stream;
  // charset=utf-8".
  return type->find("text/event-stream") != std::string_view::npos;
}

Result<void, ai::ProviderError> answer_request(const ai::ChatRequest& request, const ManagedContext& context,
                                               const rt::CancellationToken& token, const Sender& sender) {
  auto body = answer_body(request);
  if (!body) return unexpected(std::move(body.error()));
  if (!request.images.empty()) {
    if (auto vision = ensure_managed_vision(context, token); !vision) return vision;
  }
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  auto authorized = managed_authorized_request(context, "/v1/ai/answers", token);
  if (!authorized) return unexpected(std::move(authorized.error()));
  auto& outgoing = authorized->request;
  outgoing.headers.add("Content-Type", "application/json");
  outgoing.body = json::write(*body);
  outgoing.timeouts.total = authorized->limits.answer;

  // The handlers below fill these by reference, and they are evaluated only after stream() has
  // returned.
  std::optional<ai::ProviderError> failure;
  std::optional<int> status;
  std::string error_body;
  bool done = false;
  // A send finds room while the consumer drains: once the token fires, no piece goes out.
  AnswerLines lines([&](std::string piece) {
    return !token.is_cancelled() && sender.send(chunk(std::move(piece)), token).has_value();
  });
  net::StreamHandler handler{
      .on_head =
          [&](const net::ResponseHead& head) {
            status = head.status;
            // For a 401 the body is not read; for other error statuses it is collected, because
            // the mapping uses it.
            if (head.status < 200 || head.status > 299) return head.status != 401;
            if (!event_stream_type(head.headers.get("Content-Type"))) {
              failure = bad(managed_texts::kNotAnEventStream);
              return false;
            }
            // An empty chunk tells the consumer that the answer has begun, ahead of the first
            // text.
            auto start = chunk();
            start.attempt_started = true;
            (void)sender.send(std::move(start), token);
            return true;
          },
      .on_body =
          [&](std::string_view piece) {
            if (*status < 200 || *status > 299) {
              // With 127990 bytes collected, a piece of 100 adds only 10, and the full buffer then
              // stops the stream. The min keeps the subtraction from wrapping below zero.
              error_body.append(piece.substr(0, kMaxErrorBodyBytes - std::min(kMaxErrorBodyBytes, error_body.size())));
              return error_body.size() < kMaxErrorBodyBytes;
            }
            auto fed = lines.feed(piece);
            if (!fed) {
              failure = std::move(fed.error());
              return false;
            }
            done = *fed;
            // Stops reading at "[DONE]", even if the service leaves the connection open.
            return !done;
          },
  };
  auto head = authorized->client->stream(outgoing, handler, token);
  // Cancellation comes first because it can itself cause the failures checked below. Next comes a
  // failure noted by a handler, which is more exact than a general network error.
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  if (failure) return unexpected(std::move(*failure));
  if (!head) {
    // A known status means the response had begun before it broke off, which gets its own text.
    return unexpected(
        ai::ProviderError::network(status ? managed_texts::kAnswerStreamCutOff : managed_texts::kAnswerCutOff));
  }
  if (head->status < 200 || head->status > 299) return unexpected(map_managed_error(head->status, error_body));
  // Text may already have reached the consumer, but without "[DONE]" the answer counts as
  // incomplete and ends in an error, not in "stop".
  if (!done) return unexpected(bad(managed_texts::kStreamEndedEarly));
  auto end = chunk();
  end.finish_reason = "stop";
  (void)sender.send(std::move(end), token);
  return {};
}

}  // namespace

ai::ChatStream ManagedChatProvider::stream_chat(ai::ChatRequest request, rt::CancellationToken token) const {
  auto [sender, receiver] = rt::make_channel<ai::ChatStreamItem>(kAnswerChannelCapacity);
  // The task holds its own copies of the context pointer, request and token, so it does not depend
  // on this provider object once the call has returned.
  rt::spawn([context = context_, request = std::move(request), token = std::move(token), sender = std::move(sender)] {
    auto answered = answer_request(request, *context, token, sender);
    // Every send ends when the token fires, so a consumer that stops reading never holds the task.
    if (!answered) (void)sender.send(unexpected(std::move(answered.error())), token);
  });
  return ai::ChatStream(std::move(receiver));
}

}  // namespace parlune::account
