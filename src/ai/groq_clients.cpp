/*
 * Makes three shared clients lazily, each behind its own once_flag, so asking for one does not
 * build the others. Callers get shared ownership of the same instance.
 */
#include "ai/groq_clients.h"

namespace parlune::ai {
namespace {

ProviderAccess groq_access(const std::shared_ptr<const secrets::ProviderCredentials>& credentials) {
  return credentials_access(credentials, secrets::ProviderId::groq);
}

}  // namespace

std::shared_ptr<const llm::OpenAiChatProvider> GroqClients::chat() const {
  // Concurrent first callers wait here until chat_ is set, which is why the read after it needs no
  // lock.
  std::call_once(chat_made_, [this] {
    // No fallback model is given, so a 404 or 429 ends the answer with an error.
    chat_ =
        std::make_shared<const llm::OpenAiChatProvider>(groq_access(credentials_), kGroqChatModel, std::nullopt, true);
  });
  return chat_;
}

std::shared_ptr<const stt::CloudTranscriptionProvider> GroqClients::transcriber() const {
  std::call_once(transcriber_made_, [this] {
    transcriber_ = std::make_shared<const stt::CloudTranscriptionProvider>(
        groq_access(credentials_), kGroqTranscriptionModel, secrets::ProviderId::groq);
  });
  return transcriber_;
}

std::shared_ptr<const net::HttpClient> GroqClients::speech_http() const {
  std::call_once(speech_made_, [this] { speech_http_ = std::make_shared<const net::HttpClient>(); });
  return speech_http_;
}

}  // namespace parlune::ai
