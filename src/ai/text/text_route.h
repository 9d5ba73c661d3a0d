// The one choice of client and model for the preparation features (questions,
// profile reviews, job analysis, company research): the user's own key with the
// answer provider of the preferences, or the managed service.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "account/account_state.h"
#include "ai/model_config.h"
#include "ai/traits/chat_provider.h"
#include "assistant/assistant_config.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "base/result.h"
#include "secrets/provider_credentials.h"

namespace parlune::ai::text {

// Groq serves the preparation features with this model and no fallback.
inline constexpr std::string_view kGroqTextModel = "openai/gpt-oss-20b";

struct TextRoute {
  std::shared_ptr<const ChatProvider> provider;
  std::string model;
};

// Own key: the preferences are read (their error is the result) and the
// client takes its key and origin from `credentials` for every request; the
// credentials must outlive the route. Managed: the service's readiness check
// (its error is the result) and its chat client with the primary model; no
// account state gives Configuration, what an unconfigured account gives.
Result<TextRoute, lib::AppError> choose_text_route(assistant::AccessMode access, const ModelConfig& models,
                                                   const db::DbRepo& db,
                                                   const secrets::ProviderCredentials& credentials,
                                                   std::shared_ptr<account::AccountState> account = nullptr,
                                                   const rt::CancellationToken& token = {});

}  // namespace parlune::ai::text
