// The Groq clients the practice room shares: made on first use from the
// registered credentials, then kept for the program's run. The key is read
// anew for every request.
#pragma once

#include <memory>
#include <mutex>

#include "ai/llm/openai/chat_provider.h"
#include "ai/stt/openai/cloud_transcription.h"
#include "secrets/provider_credentials.h"

namespace parlune::ai {

inline constexpr const char* kGroqChatModel = "openai/gpt-oss-20b";
inline constexpr const char* kGroqTranscriptionModel = "whisper-large-v3-turbo";

class GroqClients {
 public:
  explicit GroqClients(std::shared_ptr<const secrets::ProviderCredentials> credentials)
      : credentials_(std::move(credentials)) {}

  // The text-only chat client of Groq's OpenAI-compatible API; shared, so a
  // call given up on may finish after its caller has gone.
  std::shared_ptr<const llm::OpenAiChatProvider> chat() const;
  std::shared_ptr<const stt::CloudTranscriptionProvider> transcriber() const;
  // The client of the speech endpoint: no limits of its own, each request sets them.
  std::shared_ptr<const net::HttpClient> speech_http() const;
  const std::shared_ptr<const secrets::ProviderCredentials>& credentials() const { return credentials_; }

 private:
  std::shared_ptr<const secrets::ProviderCredentials> credentials_;
  mutable std::once_flag chat_made_;
  mutable std::shared_ptr<const llm::OpenAiChatProvider> chat_;
  mutable std::once_flag transcriber_made_;
  mutable std::shared_ptr<const stt::CloudTranscriptionProvider> transcriber_;
  mutable std::once_flag speech_made_;
  mutable std::shared_ptr<const net::HttpClient> speech_http_;
};

}  // namespace parlune::ai
