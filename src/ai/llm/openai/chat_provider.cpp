#include "ai/llm/openai/chat_provider.h"

#include <spdlog/spdlog.h>

#include "ai/client_texts.h"
#include "ai/llm/openai/answer_stream.h"
#include "ai/llm/openai/request_body.h"
#include "ai/traits/provider_failures.h"
#include "ai/traits/retry_after.h"
#include "rt/task_pool.h"

namespace parlune::ai::llm {

namespace {

constexpr std::size_t kStreamCapacity = 32;

// What one answer's task takes along: clones of the provider's fields.
struct StreamSettings {
  ProviderAccess access;
  std::shared_ptr<const net::HttpClient> http_client;
  std::string default_model;
  std::optional<std::string> fallback_model;
  std::chrono::milliseconds first_token_deadline;
  bool text_only;
  bool report_progress;
};

net::ClientOptions answer_client_options(const ProviderAccess& access, std::chrono::milliseconds silence_limit) {
  net::ClientOptions options = access_client_options(access);
  // A limit on silence, not on the whole answer: long answers may stream for minutes.
  options.timeouts.inactivity = silence_limit;
  options.idle_connection_lifetime = std::chrono::seconds(90);
  options.tcp_keepalive = std::chrono::seconds(20);
  return options;
}

class AnswerTask {
 public:
  AnswerTask(const StreamSettings& settings, ChatRequest request, rt::CancellationToken token,
             rt::Sender<ChatStreamItem> out)
      : s_(settings), request_(std::move(request)), token_(std::move(token)), out_(std::move(out)) {}

  void run() {
    std::string model = request_.model.empty() ? s_.default_model : request_.model;
    for (int attempt = 1;; ++attempt) {
      auto outcome = run_attempt(model);
      if (!outcome) return;  // finished: the answer is complete, failed, or nobody listens
      const net::ResponseHead& head = *outcome;
      const bool may_fall_back = attempt == 1 && s_.fallback_model;
      if (head.status == 401) return fail(ProviderError::unauthorized());
      if (head.status == 404) {
        if (!may_fall_back) return fail(ProviderError::model_unavailable());
      } else if (head.status == 429) {
        const auto retry_after = parse_retry_after(head.headers.get("retry-after"));
        if ((retry_after && *retry_after < 2) || !may_fall_back) return fail(ProviderError::rate_limited(retry_after));
        spdlog::warn("Rate limited on {}, switching to fallback {}", model, *s_.fallback_model);
      } else {
        return fail(unexpected_status(head.status));
      }
      model = *s_.fallback_model;
    }
  }

 private:
  // The read the caller started serves the first attempt; each later one reads anew.
  Result<std::string, secrets::CredentialError> read_authorization() {
    if (!request_.authorization) return s_.access.authorization();
    auto started = std::move(*request_.authorization);
    request_.authorization.reset();
    return started.take();
  }

  bool send(ChatStreamItem item) { return out_.send(std::move(item)).has_value(); }
  void fail(ProviderError error) { send(unexpected(std::move(error))); }
  std::nullopt_t stop(ProviderError error) {
    fail(std::move(error));
    return std::nullopt;
  }

  // One attempt on `model`. Gives the head of a refused request (status other
  // than 200), or nothing once the task is done.
  std::optional<net::ResponseHead> run_attempt(const std::string& model) {
    if (token_.is_cancelled()) return stop(ProviderError::cancelled());
    auto authorization = read_authorization();
    if (!authorization) return stop(credential_failure(authorization.error()));
    if (s_.text_only && !request_.images.empty()) {
      return stop(ProviderError::bad_response(client_texts::kScreenSolveNeedsMainApi));
    }
    net::Request http;
    http.method = net::Method::Post;
    http.url = endpoint_url(s_.access.base_url, s_.text_only ? "/v1/chat/completions" : "/v1/responses");
    http.headers.add("Authorization", std::move(*authorization));
    http.headers.add("Content-Type", "application/json");
    http.body = s_.text_only ? chat_completions_body(request_, model) : responses_body(request_, model);

    net::ArrivalDeadline first_text(std::chrono::steady_clock::now() + s_.first_token_deadline);
    http.arrival = &first_text;
    if (s_.report_progress && !send(ChatStreamChunk{.model = model, .attempt_started = true})) return std::nullopt;

    AnswerStreamReader reader;
    bool answered = false;
    bool done = false;  // complete, failed or abandoned while reading
    net::StreamHandler handler{
        [&](const net::ResponseHead& head) {
          answered = true;
          return head.status == 200;  // the body of a refusal is not read
        },
        [&](std::string_view chunk) {
          auto progress = reader.feed(chunk, [&](AnswerEvent&& event) {
            if (event.kind == AnswerEvent::Kind::Text) {
              first_text.arrived();
              return send(ChatStreamChunk{.text = std::move(event.text), .model = model});
            }
            return !s_.report_progress || send(ChatStreamChunk{.model = model, .usage = event.usage});
          });
          if (!progress) fail(std::move(progress.error()));
          done = !progress || *progress != AnswerStreamReader::Progress::More;
          return !done;
        }};
    auto head = s_.http_client->stream(http, handler, token_);
    if (done) return std::nullopt;
    if (!head) {
      if (token_.is_cancelled()) return stop(ProviderError::cancelled());
      if (head.error().kind == net::HttpErrorKind::ArrivalTimeout) return stop(ProviderError::timeout());
      // Once the answer has begun, a failure is a broken body, whatever its cause.
      if (answered) return stop(ProviderError::network(head.error().message));
      return stop(exchange_failure(head.error()));
    }
    if (head->status == 200) {
      return stop(ProviderError::bad_response("Response stream ended before completion"));
    }
    return std::move(*head);
  }

  const StreamSettings& s_;
  ChatRequest request_;
  rt::CancellationToken token_;
  rt::Sender<ChatStreamItem> out_;
};

}  // namespace

OpenAiChatProvider::OpenAiChatProvider(ProviderAccess access, std::string default_model,
                                       std::optional<std::string> fallback_model, bool text_only)
    : access_(std::move(access)),
      http_client_(std::make_shared<const net::HttpClient>(answer_client_options(access_, kExchangeSilenceLimit))),
      default_model_(std::move(default_model)),
      fallback_model_(std::move(fallback_model)),
      text_only_(text_only) {}

#ifdef PARLUNE_TESTING
void OpenAiChatProvider::set_silence_limit_for_testing(std::chrono::milliseconds limit) {
  http_client_ = std::make_shared<const net::HttpClient>(answer_client_options(access_, limit));
}
#endif

ChatStream OpenAiChatProvider::stream_chat(ChatRequest request, rt::CancellationToken token) const {
  auto [sender, receiver] = rt::channel<ChatStreamItem>(kStreamCapacity);
  StreamSettings settings{access_, http_client_, default_model_, fallback_model_, first_token_deadline_, text_only_,
                          report_progress_};
  rt::spawn([settings = std::move(settings), request = std::move(request), token = std::move(token),
             sender = std::move(sender)]() mutable {
    AnswerTask(settings, std::move(request), std::move(token), std::move(sender)).run();
  });
  return ChatStream(std::move(receiver));
}

}  // namespace parlune::ai::llm
