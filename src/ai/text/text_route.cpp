/*
 * Picks the chat client and model name for one preparation feature by access mode. Managed access
 * needs an account that passes the readiness check and touches neither the database nor the stored
 * credentials. The other path reads the preferences, looks up the provider's origin and builds an
 * OpenAI-compatible client. Each step that fails ends the choice with its own error, so a returned
 * route holds a provider.
 */
#include "ai/text/text_route.h"

#include "account/managed/managed_chat.h"
#include "account/managed/readiness.h"
#include "ai/llm/openai/chat_provider.h"
#include "lib/error_conversions.h"
#include "preferences/preferences_store.h"

namespace parlune::ai::text {

Result<TextRoute, lib::AppError> choose_text_route(assistant::AccessMode access, const ModelConfig& models,
                                                   const db::DbRepo& db,
                                                   const secrets::ProviderCredentials& credentials,
                                                   std::shared_ptr<account::AccountState> account,
                                                   const rt::CancellationToken& token) {
  if (access == assistant::AccessMode::managedPreview) {
    if (!account) return unexpected(lib::account_error(lib::ErrorKind::Configuration));
    // The token serves only this check; the own-key path below does not use it.
    auto context = account::check_managed_ready(std::move(account), token);
    if (!context) return unexpected(std::move(context.error()));
    return TextRoute{std::make_shared<account::ManagedChatProvider>(std::move(*context)), models.llm.primary};
  }
  auto preferences = preferences::load_app_preferences(db);
  if (!preferences) return unexpected(std::move(preferences.error()));
  // Any answer provider other than Groq takes the OpenAI path.
  const bool use_groq = preferences->answerProvider == secrets::ProviderId::groq;
  auto base = credentials.provider_base_url(use_groq);
  if (!base) return unexpected(lib::map_secret_error(std::move(base.error())));
  // The origin is copied once into the route, while the callback goes back to the credentials
  // whenever it is called. A new key therefore reaches an existing route, but a changed origin
  // needs a new one.
  ProviderAccess provider_access{base->text,
                                 [&credentials, use_groq] { return credentials.provider_authorization(use_groq); }};
#ifdef PARLUNE_TESTING
  provider_access.trusted_ca_pem = std::string(credentials.trusted_ca_pem());
#endif
  if (use_groq) {
    // The configured models play no part here; the client and the route must name the same fixed
    // model.
    return TextRoute{std::make_shared<llm::OpenAiChatProvider>(std::move(provider_access), std::string(kGroqTextModel),
                                                               std::nullopt, true),
                     std::string(kGroqTextModel)};
  }
  return TextRoute{
      std::make_shared<llm::OpenAiChatProvider>(std::move(provider_access), models.llm.primary, models.llm.fallback),
      models.llm.primary};
}

}  // namespace parlune::ai::text
