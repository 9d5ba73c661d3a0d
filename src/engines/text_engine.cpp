/*
 * Picks the chat client and model for a one-shot text job, then runs such a job to a complete
 * string. `text_engine` asks `service_route` for the route and pairs a provider with a model name;
 * `complete_text` puts that name into the request and drains the stream. Failures on the way are
 * returned as app errors, and a failed or cancelled reply yields no partial text.
 */
#include "engines/text_engine.h"

#include "account/managed/managed_chat.h"
#include "account/managed/readiness.h"
#include "ai/groq_clients.h"
#include "ai/llm/openai/chat_provider.h"
#include "ai/model_config.h"
#include "db/repo.h"
#include "engines/service_route.h"
#include "lib/error_conversions.h"
#include "preferences/preferences_store.h"
#include "secrets/provider_credentials.h"

namespace parlune::engines {

Result<TextEngine, lib::AppError> text_engine(lib::AppHandle& app, const ai::ModelConfig& models,
                                              const rt::CancellationToken& token, TextModel model) {
  auto route = service_route(app);
  if (!route) return unexpected(std::move(route.error()));
  // service_route found the database.
  const auto& db = *app.states().find<db::DbRepo>();
  // Deferred, so the preferences are read only where the answer matters. A managed job with
  // `TextModel::route` never reads them and can't fail on them.
  const auto answers_by_groq = [&]() -> Result<bool, lib::AppError> {
    auto preferences = preferences::load_app_preferences(db);
    if (!preferences) return unexpected(std::move(preferences.error()));
    return preferences->answerProvider == secrets::ProviderId::groq;
  };

  if (auto* managed = std::get_if<ManagedRoute>(&*route)) {
    std::string chosen = models.llm.primary;
    if (model == TextModel::answerProvider) {
      auto groq = answers_by_groq();
      if (!groq) return unexpected(std::move(groq.error()));
      if (*groq) chosen = ai::kGroqChatModel;
    }
    // Comes after the preferences, so a preferences failure is reported without running the
    // readiness check.
    auto context = account::check_managed_ready(std::move(managed->account), token);
    if (!context) return unexpected(std::move(context.error()));
    return TextEngine{std::make_shared<account::ManagedChatProvider>(std::move(*context)), std::move(chosen)};
  }

  const auto credentials = std::get<OwnKeyRoute>(*route).credentials;
  auto groq = answers_by_groq();
  if (!groq) return unexpected(std::move(groq.error()));
  const bool use_groq = *groq;
  auto base = credentials->provider_base_url(use_groq);
  if (!base) return unexpected(lib::map_secret_error(std::move(base.error())));
  // The closure holds a share of the credentials, keeping them alive as long as the provider may
  // call it.
  ai::ProviderAccess access{base->text,
                            [credentials, use_groq] { return credentials->provider_authorization(use_groq); }};
#ifdef PARLUNE_TESTING
  access.trusted_ca_pem = std::string(credentials->trusted_ca_pem());
#endif
  if (use_groq) {
    return TextEngine{
        std::make_shared<ai::llm::OpenAiChatProvider>(std::move(access), ai::kGroqChatModel, std::nullopt, true),
        ai::kGroqChatModel};
  }
  return TextEngine{
      std::make_shared<ai::llm::OpenAiChatProvider>(std::move(access), models.llm.primary, models.llm.fallback),
      models.llm.primary};
}

lib::AppError reply_too_long_error() { return lib::plain_error(lib::ErrorKind::ResponseTooLong, "error.internal"); }

Result<std::string, lib::AppError> complete_text(const TextEngine& engine, ai::ChatRequest request,
                                                 std::size_t max_bytes, const rt::CancellationToken& token) {
  // Overwrites any model the caller set, since the name must suit the engine's provider.
  request.model = engine.model;
  auto stream = engine.provider->stream_chat(std::move(request), token);
  std::string text;
  // An empty item ends the stream; a present item may still hold an error, hence the second test
  // inside.
  while (auto item = stream.next(token)) {
    if (!*item) return unexpected(lib::map_provider_error(std::move(item->error())));
    // Tested before appending, so the text never exceeds the limit. With a limit of 10 and 8 bytes
    // held, a piece of 2 is accepted and a piece of 3 is refused.
    if (text.size() + (*item)->text.size() > max_bytes) return unexpected(reply_too_long_error());
    text += (*item)->text;
  }
  // Cancelling may end the stream without an error item; without this test the text so far would
  // pass for a full reply.
  if (token.is_cancelled()) return unexpected(lib::map_provider_error(ai::ProviderError::cancelled()));
  return text;
}

}  // namespace parlune::engines
