/*
 * Sends one segment of audio to the managed service and turns the reply into a
 * TranscriptionResult. The authorized request supplies the client, the limits and a request that
 * is then completed with headers, a time limit and the WAV body. A stage that fails ends the call
 * with a ProviderError, so the filter sees text from a 2xx reply only.
 */
#include "account/managed/managed_transcription.h"

#include "account/managed/authorized_request.h"
#include "account/managed/managed_errors.h"
#include "account/managed/managed_texts.h"
#include "account/managed/transcription_text_record.h"
#include "ai/stt/filter.h"
#include "base/uuid.h"
#include "records/codec.h"

namespace parlune::account {
namespace {

ai::ProviderError cut_off() { return ai::ProviderError::network(managed_texts::kTranscriptionCutOff); }

}  // namespace

Result<ai::TranscriptionResult, ai::ProviderError> ManagedTranscriptionProvider::transcribe(
    ai::TranscriptionRequest request, rt::CancellationToken token) const {
  auto authorized = managed_authorized_request(*context_, "/v1/ai/transcriptions", token);
  if (!authorized) return unexpected(std::move(authorized.error()));
  auto& outgoing = authorized->request;
  // Made anew on each call, so two calls with the same audio carry different keys.
  outgoing.headers.add("Idempotency-Key", base::new_uuid_v4());
  outgoing.headers.add("Content-Type", "audio/wav");
  if (request.language && !request.language->empty()) outgoing.headers.add("X-Source-Language", *request.language);
  outgoing.timeouts.total = authorized->limits.transcription;
  outgoing.body = net::SharedBytes(request.wav);
  // Read bounded: one byte past the limit is enough to refuse the reply.
  outgoing.max_body_bytes = kMaxTranscriptionReplyBytes;

  auto reply = authorized->client->send(outgoing, token);
  // Looked at before the reply, so a send broken off by the token reports Cancelled and not a
  // network error; a reply that came in late is dropped too.
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  if (!reply) {
    if (reply.error().kind == net::HttpErrorKind::TooLarge) {
      return unexpected(ai::ProviderError::bad_response(managed_texts::kTranscriptionTooLong));
    }
    return unexpected(cut_off());
  }
  if (reply->status < 200 || reply->status > 299) return unexpected(map_managed_error(reply->status, reply->body));
  auto text = records::from_json_text<Text>(reply->body);
  if (!text) return unexpected(ai::ProviderError::bad_response(managed_texts::kTranscriptionInvalid));
  // The Text record has no scores, so both stay empty in the result.
  return ai::TranscriptionResult{
      .text = ai::stt::filter_transcript(text->text, request.duration_ms, std::nullopt, std::nullopt),
      .no_speech_prob = std::nullopt,
      .avg_logprob = std::nullopt,
      .source = request.source,
      .engine = ai::TranscriptionEngine::openAi,
  };
}

}  // namespace parlune::account
