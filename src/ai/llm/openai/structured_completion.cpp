/*
 * Sends one chat request and reduces the reply to the model's message text or a ProviderError.
 * structured_completion_text obtains the authorization, builds the POST, gathers the body under a
 * byte limit and then judges the outcome in a fixed order: size, transport, HTTP status, and last
 * the envelope, which message_text unpacks. The body is gathered for status 200 only, so it means
 * nothing until the status has been checked.
 */
#include "ai/llm/openai/structured_completion.h"

#include "ai/llm/openai/request_body.h"
#include "ai/traits/provider_failures.h"
#include "json/strict.h"
#include "json/writer.h"

namespace parlune::ai::llm {

namespace {

ProviderError request_failed() { return ProviderError::network("Structured completion request failed"); }

// Nothing for 200, the one status whose body is kept. Another success code such as 204 takes the
// default branch and counts as a failure.
std::optional<ProviderError> status_failure(int status) {
  switch (status) {
    case 200: return std::nullopt;
    case 401:
    case 403: return ProviderError::unauthorized();
    case 404: return ProviderError::model_unavailable();
    case 429: return ProviderError::rate_limited(std::nullopt);
    default: return unexpected_status(status);
  }
}

Result<std::string, ProviderError> message_text(const std::string& body) {
  auto envelope = json::parse_strict(body);
  if (!envelope) return unexpected(ProviderError::bad_response("Invalid structured completion envelope"));
  const nlohmann::json* choice = nullptr;
  if (envelope->is_object()) {
    const auto choices = envelope->find("choices");
    // Points into envelope, which lives until the function returns.
    if (choices != envelope->end() && choices->is_array() && !choices->empty()) choice = &choices->front();
  }
  // A reply cut off at the token limit reports "length" instead of "stop", and its JSON would be
  // incomplete. Once this has returned true, choice is non-null and an object, which the lookups
  // below rely on.
  const auto finished = [&] {
    if (choice == nullptr || !choice->is_object()) return false;
    const auto reason = choice->find("finish_reason");
    return reason != choice->end() && *reason == "stop";
  };
  if (!finished()) return unexpected(ProviderError::bad_response("Structured completion did not finish"));
  const auto message = choice->find("message");
  if (message == choice->end() || !message->is_object())
    return unexpected(structured_completion_error(StructuredFault::NoText));
  const auto content = message->find("content");
  // Content may be null, and get<std::string>() would throw on it, hence the type check first.
  if (content == message->end() || !content->is_string())
    return unexpected(structured_completion_error(StructuredFault::NoText));
  return content->get<std::string>();
}

}  // namespace

ProviderError structured_completion_error(StructuredFault fault) {
  return ProviderError::bad_response(fault == StructuredFault::NoText
                                         ? "Structured completion has no text"
                                         : "Structured completion did not match the expected format");
}

Result<std::string, ProviderError> structured_completion_text(const OpenAiChatProvider& provider,
                                                              const ChatRequest& request, const nlohmann::json& schema,
                                                              const rt::CancellationToken& token) {
  auto authorization = provider.access().authorization();
  if (!authorization) {
    const auto kind = authorization.error().kind;
    // These two kinds keep an error of their own; any other failure to read the credentials
    // becomes a network error.
    if (kind == secrets::CredentialError::Kind::NoApiKey || kind == secrets::CredentialError::Kind::Unauthorized) {
      return unexpected(credential_failure(authorization.error()));
    }
    return unexpected(ProviderError::network("Could not read credentials"));
  }
  net::Request http;
  http.method = net::Method::Post;
  http.url = endpoint_url(provider.access().base_url, "/v1/chat/completions");
  http.headers.add("Authorization", std::move(*authorization));
  http.headers.add("Content-Type", "application/json");
  http.body = json::write(structured_completion_body(request, schema));
  // Not streamed, so the whole exchange has one limit.
  http.timeouts.total = kExchangeSilenceLimit;

  std::string body;
  bool too_large = false;
  net::StreamHandler handler{[](const net::ResponseHead& head) { return head.status == 200; },
                             [&](std::string_view chunk) {
                               // body never grows past the limit, so the subtraction cannot wrap.
                               // With 1,048,000 bytes gathered, 576 are left: a chunk of 576 is
                               // appended, one of 577 sets too_large and stops the stream.
                               too_large = chunk.size() > kMaxStructuredCompletionBytes - body.size();
                               if (!too_large) body.append(chunk);
                               return !too_large;
                             }};
  auto head = provider.http_client().stream(http, handler, token);
  // Tested before head, so an oversized answer gets its own message however the client reports a
  // stream that the handler stopped.
  if (too_large) return unexpected(ProviderError::bad_response("Structured completion exceeds size limit"));
  if (!head) {
    if (head.error().kind == net::HttpErrorKind::Cancelled) return unexpected(ProviderError::cancelled());
    return unexpected(head.error().is_timeout() ? ProviderError::timeout() : request_failed());
  }
  if (auto failure = status_failure(head->status)) return unexpected(std::move(*failure));
  return message_text(body);
}

}  // namespace parlune::ai::llm
