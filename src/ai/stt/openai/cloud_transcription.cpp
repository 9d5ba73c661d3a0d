/*
 * Sends one segment to the transcription endpoint and turns the answer, or whatever went wrong,
 * into a result. Both public calls end in cloud_transcribe, where the sink, the provider and the
 * model decide between reading a JSON body whole and parsing an event stream as it arrives. The
 * callbacks given to the HTTP client leave their findings in local variables, which are examined
 * in a fixed order once the exchange is over. Text from either path goes through
 * filter_transcript, so a successful result can hold empty text.
 */
#include "ai/stt/openai/cloud_transcription.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "ai/stt/filter.h"
#include "ai/stt/openai/transcript_stream.h"
#include "ai/stt/openai/transcription_prompt.h"
#include "ai/stt/transcription_response_record.h"
#include "ai/traits/provider_failures.h"
#include "ai/traits/retry_after.h"
#include "base/unicode_text.h"

namespace parlune::ai::stt {

namespace {

constexpr std::chrono::seconds kExchangeLimit{15};
constexpr std::array<std::string_view, 3> kStreamingModels = {"gpt-transcribe", "gpt-4o-transcribe",
                                                              "gpt-4o-mini-transcribe"};

std::shared_ptr<const net::HttpClient> exchange_client(const ProviderAccess& access) {
  return std::make_shared<const net::HttpClient>(
      access_client_options(access, net::ClientOptions{.timeouts = {.total = kExchangeLimit}}));
}

// Without audio the file part is still sent, with empty content. A language that is blank after
// trimming is left out altogether, as is the prompt when there is nothing to put in it.
net::MultipartForm transcription_form(const TranscriptionRequest& request, const std::string& model, bool streaming) {
  net::MultipartForm form;
  const auto& wav = request.wav;
  form.file("file", "audio.wav", "audio/wav", wav ? std::string(wav->begin(), wav->end()) : std::string());
  form.text("model", model);
  if (streaming) form.text("stream", "true");
  if (request.language) {
    const std::string_view language = base::trim_unicode_space(*request.language);
    if (!language.empty())
      form.text(model.starts_with("gpt-transcribe") ? "languages[]" : "language", std::string(language));
  }
  if (auto prompt = transcription_prompt(request.context, request.glossary_terms))
    form.text("prompt", std::move(*prompt));
  return form;
}

// Only 200 counts as success; any other status without a case of its own, 204 included, goes to
// unexpected_status.
std::optional<ProviderError> status_failure(const net::ResponseHead& head) {
  switch (head.status) {
    case 200: return std::nullopt;
    case 401: return ProviderError::unauthorized();
    case 404: return ProviderError::model_unavailable();
    case 429: return ProviderError::rate_limited(parse_retry_after(head.headers.get("retry-after")));
    default: return unexpected_status(head.status);
  }
}

}  // namespace

// `access` is copied, not moved, into the delegated call: exchange_client reads it in the same
// argument list, and the order in which arguments are evaluated is not fixed.
CloudTranscriptionProvider::CloudTranscriptionProvider(ProviderAccess access, std::string model,
                                                       secrets::ProviderId provider)
    : CloudTranscriptionProvider(access, std::move(model), provider, exchange_client(access)) {}

CloudTranscriptionProvider::CloudTranscriptionProvider(ProviderAccess access, std::string model,
                                                       secrets::ProviderId provider,
                                                       std::shared_ptr<const net::HttpClient> http_client)
    : access_(std::move(access)), model_(std::move(model)), provider_(provider), http_client_(std::move(http_client)) {}

TranscriptionEngine CloudTranscriptionProvider::engine() const {
  return provider_ == secrets::ProviderId::groq ? TranscriptionEngine::groq : TranscriptionEngine::openAi;
}

// The model name must match an entry in full, and the same name under Groq does not stream.
bool CloudTranscriptionProvider::supports_streaming() const {
  return provider_ == secrets::ProviderId::openAi &&
         std::find(kStreamingModels.begin(), kStreamingModels.end(), model_) != kStreamingModels.end();
}

Result<TranscriptionResult, ProviderError> CloudTranscriptionProvider::transcribe(TranscriptionRequest request,
                                                                                  rt::CancellationToken token) const {
  return cloud_transcribe(request, token, nullptr);
}

// The sink is passed by address, which holds because cloud_transcribe finishes with it before this
// call returns.
Result<TranscriptionResult, ProviderError> CloudTranscriptionProvider::transcribe_with_partials(
    TranscriptionRequest request, rt::CancellationToken token, PartialTranscriptSink sink) const {
  return cloud_transcribe(request, token, &sink);
}

Result<TranscriptionResult, ProviderError> CloudTranscriptionProvider::cloud_transcribe(
    const TranscriptionRequest& request, const rt::CancellationToken& token, const PartialTranscriptSink* sink) const {
  if (token.is_cancelled()) return unexpected(ProviderError::cancelled());
  // An empty sink or a model that cannot stream falls back to the whole-body path; the caller then
  // still gets the result, only without partial texts.
  const bool streaming = sink != nullptr && *sink && supports_streaming();
  net::MultipartForm form = transcription_form(request, model_, streaming);
  auto authorization = access_.authorization();
  if (!authorization) return unexpected(credential_failure(authorization.error()));

  net::Request http;
  http.method = net::Method::Post;
  http.url = endpoint_url(access_.base_url, "/v1/audio/transcriptions");
  http.headers.add("Authorization", std::move(*authorization));
  http.body = std::move(form);

  bool answered = false;  // the response has begun: later failures are read failures
  std::string body;
  bool body_too_large = false;
  TranscriptStream stream;
  std::optional<ProviderError> stream_failure;
  net::StreamHandler handler{[&](const net::ResponseHead& head) {
                               answered = true;
                               return head.status == 200;  // the body of any other answer is not read
                             },
                             [&](std::string_view chunk) {
                               if (!streaming) {
                                 // The subtraction cannot wrap, because a chunk is appended only
                                 // if it fits and the body so never exceeds the limit. With
                                 // 2,097,000 bytes held, a chunk of 152 is accepted and one of 153
                                 // stops the read.
                                 body_too_large = chunk.size() > kMaxTranscriptionBodyBytes - body.size();
                                 if (body_too_large) return false;
                                 body.append(chunk);
                                 return true;
                               }
                               auto partial = parse_transcription_stream(stream, chunk);
                               if (!partial) {
                                 // Returning false only stops the read, so the reason is kept here
                                 // for the check after the exchange.
                                 stream_failure = std::move(partial.error());
                                 return false;
                               }
                               // The sink receives the whole text so far, not the latest delta,
                               // and runs inside the exchange, so a slow sink uses up the time
                               // limit as well.
                               if (*partial) (*sink)(std::move(**partial));
                               return !stream.final_text;  // nothing after the done event is read
                             }};
  auto head = http_client_->stream(http, handler, token);
  // What the callbacks recorded comes before the client's own outcome, since it is the precise
  // reason why the read was stopped.
  if (stream_failure) return unexpected(std::move(*stream_failure));
  if (body_too_large) return unexpected(ProviderError::bad_response("Transcription response exceeds size limit"));
  if (!head) {
    const net::HttpError& error = head.error();
    // Cancellation and failures before the response head are left to exchange_failure. Once the
    // answer has begun, the errors below tell a broken read of the body from a broken stream.
    if (error.kind == net::HttpErrorKind::Cancelled || !answered) return unexpected(exchange_failure(error));
    if (!streaming) return unexpected(ProviderError::network(error.message));
    if (error.is_timeout()) return unexpected(ProviderError::timeout());
    return unexpected(ProviderError::network("Transcription stream interrupted"));
  }
  // This must precede any parsing: for a status other than 200 the body was refused, so `body` and
  // `stream` are still empty.
  if (auto failure = status_failure(*head)) return unexpected(std::move(*failure));

  if (streaming) {
    auto text = finish_transcription_stream(stream);
    if (!text) return unexpected(std::move(text.error()));
    // A streamed answer brings no confidence figures, so here only a duration under 2000 ms lets
    // the filter apply its stock phrases.
    return TranscriptionResult{filter_transcript(*text, request.duration_ms, std::nullopt, std::nullopt), std::nullopt,
                               std::nullopt, request.source, engine()};
  }
  auto response = read_transcription_response(body);
  if (!response) return unexpected(ProviderError::bad_response("failed to parse OpenAI transcription response"));
  const SegmentFigures figures = segment_figures(response->segments);
  // The two figures change places: the filter takes the log probability first, the result takes
  // the no-speech value first. Both have the same type, so the compiler would not notice a swap.
  return TranscriptionResult{
      filter_transcript(response->text, request.duration_ms, figures.mean_avg_logprob, figures.max_no_speech_prob),
      figures.max_no_speech_prob, figures.mean_avg_logprob, request.source, engine()};
}

}  // namespace parlune::ai::stt
