#include "ai/groq_clients.h"

namespace parlune::ai {

const llm::OpenAiChatProvider& GroqClients::chat() const {
  std::call_once(chat_made_, [this] {
    const auto url = credentials_->provider_base_url(true);
    ProviderAccess access{url ? url->text : std::string(),
                          [credentials = credentials_] { return credentials->provider_authorization(true); }};
    chat_ = std::make_unique<llm::OpenAiChatProvider>(std::move(access), kGroqChatModel, std::nullopt, true);
  });
  return *chat_;
}

}  // namespace parlune::ai
