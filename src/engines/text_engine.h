// Which client and model serve a one-shot text job (profile questions and
// reviews, job analysis, the history update), and the one way such a job reads
// its streamed reply. The account is found in the app's state registry here, so
// no caller can leave it out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ai/model_config.h"
#include "ai/traits/chat_provider.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::engines {

struct TextEngine {
  std::shared_ptr<const ai::ChatProvider> provider;
  std::string model;
};

// The model a job names: the route's own, or (the history update's rule) the
// one of the preferences' answer provider on either route.
enum class TextModel { route, answerProvider };

// The stored assistant configuration's access mode decides (service_route).
// Own key: the preferences' answer provider picks the client (Groq with its one
// model, or OpenAI with the primary and fallback models), which reads its key
// from the registered credentials at every request. Managed: the readiness check of the
// registered account (its error is the result; no account state registered
// gives Configuration, what an unconfigured account gives) and the service's
// chat client with the primary model. The token reaches the readiness check.
// The caller reads the model configuration, as each job words its failure.
Result<TextEngine, lib::AppError> text_engine(lib::AppHandle& app, const ai::ModelConfig& models,
                                              const rt::CancellationToken& token = {},
                                              TextModel model = TextModel::route);

// The error of a reply that grew past its byte limit; jobs that word it their
// own way compare against it.
lib::AppError reply_too_long_error();

// Sends the request with the engine's model and collects the streamed text to
// its end. A failing item ends it with the provider's error; a fired token with
// Cancelled; more than `max_bytes` with reply_too_long_error().
Result<std::string, lib::AppError> complete_text(const TextEngine& engine, ai::ChatRequest request,
                                                 std::size_t max_bytes, const rt::CancellationToken& token);

}  // namespace parlune::engines
