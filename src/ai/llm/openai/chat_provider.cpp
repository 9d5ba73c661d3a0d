#include "ai/llm/openai/chat_provider.h"

#include <spdlog/spdlog.h>

#include <deque>
#include <functional>
#include <memory>

#include "ai/client_texts.h"
#include "ai/llm/openai/answer_stream.h"
#include "ai/llm/openai/request_body.h"
#include "ai/traits/provider_failures.h"
#include "ai/traits/retry_after.h"
#include "rt/task_pool.h"

namespace parlune::ai::llm {

namespace {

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
  options.tcp_keepalive = std::chrono::seconds(20);
  return options;
}

// One answer, read on the reader's own thread: each next() drives the exchange
// until an item is there, so the first text reaches the reader with no
// hand-over between threads.
class AnswerReader final : public ChatStreamSource {
 public:
  AnswerReader(StreamSettings settings, ChatRequest request, rt::CancellationToken token)
      : s_(std::move(settings)),
        request_(std::move(request)),
        token_(std::move(token)),
        model_(request_.model.empty() ? s_.default_model : request_.model) {}
  AnswerReader(const AnswerReader&) = delete;
  AnswerReader& operator=(const AnswerReader&) = delete;

  // A reader that leaves mid-answer: the rest of the body is drained on the
  // pool, so that the connection stays open for the next answer.
  ~AnswerReader() override {
    if (!attempt_ || token_.is_cancelled()) return;
    attempt_->exchange->stop();
    rt::spawn([attempt = std::shared_ptr<Attempt>(std::move(attempt_))] {
      while (attempt->exchange->advance({})) {
      }
    });
  }

  std::optional<ChatStreamItem> next(const rt::CancellationToken* wait) override {
    while (true) {
      if (wait && wait->is_cancelled()) return std::nullopt;
      if (!items_.empty()) {
        ChatStreamItem item = std::move(items_.front());
        items_.pop_front();
        return item;
      }
      if (attempt_) {
        if (!attempt_->exchange->advance(has_items_, wait)) end_attempt();
      } else if (finished_) {
        return std::nullopt;
      } else {
        start_attempt();
      }
    }
  }

 private:
  // What the exchange of one attempt points into while it runs.
  struct Attempt {
    net::Request http;
    net::ArrivalDeadline first_text;
    std::optional<net::HttpStream> exchange;
  };

  // The read the caller started serves the first attempt; each later one reads anew.
  Result<std::string, secrets::CredentialError> read_authorization() {
    if (!request_.authorization) return s_.access.authorization();
    auto started = std::move(*request_.authorization);
    request_.authorization.reset();
    return started.take();
  }

  void fail(ProviderError error) {
    items_.emplace_back(unexpected(std::move(error)));
    finished_ = true;
  }

  void start_attempt() {
    ++attempts_;
    if (token_.is_cancelled()) return fail(ProviderError::cancelled());
    auto authorization = read_authorization();
    if (!authorization) return fail(credential_failure(authorization.error()));
    if (s_.text_only && !request_.images.empty()) {
      return fail(ProviderError::bad_response(client_texts::kScreenSolveNeedsMainApi));
    }
    auto attempt = std::make_unique<Attempt>(
        Attempt{{}, net::ArrivalDeadline(std::chrono::steady_clock::now() + s_.first_token_deadline), std::nullopt});
    net::Request& http = attempt->http;
    http.method = net::Method::Post;
    http.url = endpoint_url(s_.access.base_url, s_.text_only ? "/v1/chat/completions" : "/v1/responses");
    http.headers.add("Authorization", std::move(*authorization));
    http.headers.add("Content-Type", "application/json");
    http.body = s_.text_only ? chat_completions_body(request_, model_) : responses_body(request_, model_);
    http.arrival = &attempt->first_text;
    if (s_.report_progress) items_.emplace_back(ChatStreamChunk{.model = model_, .attempt_started = true});

    reader_ = AnswerStreamReader{};
    answered_ = false;
    done_ = false;
    auto exchange = s_.http_client->open(http, handler_, token_);
    if (!exchange) return end_attempt(exchange.error());
    attempt->exchange.emplace(std::move(*exchange));
    attempt_ = std::move(attempt);
    // The request goes out before the attempt's announcement is handed on.
    if (!items_.empty() && !attempt_->exchange->advance(has_items_)) end_attempt();
  }

  bool on_body(std::string_view chunk) {
    auto progress = reader_.feed(chunk, [&](AnswerEvent&& event) {
      if (event.kind == AnswerEvent::Kind::Text) {
        attempt_->first_text.arrived();
        items_.emplace_back(ChatStreamChunk{.text = std::move(event.text), .model = model_});
      } else if (s_.report_progress) {
        items_.emplace_back(ChatStreamChunk{.model = model_, .usage = event.usage});
      }
      return true;
    });
    if (!progress) fail(std::move(progress.error()));
    done_ = !progress || *progress != AnswerStreamReader::Progress::More;
    return !done_;
  }

  void end_attempt() {
    auto head = attempt_->exchange->finish();
    attempt_.reset();
    if (!head) return end_attempt(head.error());
    if (done_) {
      finished_ = true;
    } else if (head->status == 200) {
      fail(ProviderError::bad_response("Response stream ended before completion"));
    } else {
      refused(*head);
    }
  }

  void end_attempt(const net::HttpError& error) {
    attempt_.reset();
    if (done_) {
      finished_ = true;
    } else if (token_.is_cancelled()) {
      fail(ProviderError::cancelled());
    } else if (error.kind == net::HttpErrorKind::ArrivalTimeout) {
      fail(ProviderError::timeout());
    } else if (answered_) {
      // Once the answer has begun, a failure is a broken body, whatever its cause.
      fail(ProviderError::network(error.message));
    } else {
      fail(exchange_failure(error));
    }
  }

  // The fallback model gets one attempt after a 404 or 429 of the first.
  void refused(const net::ResponseHead& head) {
    const bool may_fall_back = attempts_ == 1 && s_.fallback_model;
    if (head.status == 401) return fail(ProviderError::unauthorized());
    if (head.status == 404) {
      if (!may_fall_back) return fail(ProviderError::model_unavailable());
    } else if (head.status == 429) {
      const auto retry_after = parse_retry_after(head.headers.get("retry-after"));
      if ((retry_after && *retry_after < 2) || !may_fall_back) return fail(ProviderError::rate_limited(retry_after));
      spdlog::warn("Rate limited on {}, switching to fallback {}", model_, *s_.fallback_model);
    } else {
      return fail(unexpected_status(head.status));
    }
    model_ = *s_.fallback_model;
  }

  const StreamSettings s_;
  ChatRequest request_;
  rt::CancellationToken token_;
  std::string model_;
  int attempts_ = 0;
  std::deque<ChatStreamItem> items_;
  bool finished_ = false;  // nothing follows the items left
  AnswerStreamReader reader_;
  bool answered_ = false;
  bool done_ = false;  // complete, failed or stopped while reading
  const std::function<bool()> has_items_ = [this] { return !items_.empty(); };
  const net::StreamHandler handler_{[this](const net::ResponseHead& head) {
                                      answered_ = true;
                                      return head.status == 200;  // the body of a refusal is not read
                                    },
                                    [this](std::string_view chunk) { return on_body(chunk); }};
  std::unique_ptr<Attempt> attempt_;  // last, so that its exchange ends before what it calls back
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
  StreamSettings settings{access_,    http_client_,    default_model_, fallback_model_, first_token_deadline_,
                          text_only_, report_progress_};
  return ChatStream(std::make_unique<AnswerReader>(std::move(settings), std::move(request), std::move(token)));
}

}  // namespace parlune::ai::llm
