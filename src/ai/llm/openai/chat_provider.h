// The answer client of the OpenAI-compatible API: the Responses form for OpenAI
// (images allowed), the Chat Completions form for a text-only provider (Groq).
// Each answer is read on the reader's own thread, its exchange driven by the reads.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ai/traits/chat_provider.h"
#include "ai/traits/provider_access.h"
#include "net/http_client.h"

namespace parlune::ai::llm {

inline constexpr std::chrono::seconds kFirstTokenLimit{10};
// The streamed answer may be silent this long; a structured completion may take this long in all.
inline constexpr std::chrono::seconds kExchangeSilenceLimit{30};

class OpenAiChatProvider final : public ChatProvider {
 public:
  // The HTTP client keeps idle connections 90 s, with TCP keep-alive every 20 s.
  OpenAiChatProvider(ProviderAccess access, std::string default_model, std::optional<std::string> fallback_model,
                     bool text_only = false);

  bool text_only() const override { return text_only_; }
  // The stream gives the answer's text pieces, then ends, or ends with one error.
  // The fallback model gets one attempt after a 404 or 429 of the first.
  ChatStream stream_chat(ChatRequest request, rt::CancellationToken token) const override;
  std::optional<StartedAuthorization> start_authorization() const override { return StartedAuthorization(access_); }

  // Also send a chunk at the start of every attempt, and the usage reports.
  void set_report_progress(bool report) { report_progress_ = report; }

  const ProviderAccess& access() const { return access_; }
  const net::HttpClient& http_client() const { return *http_client_; }

#ifdef PARLUNE_TESTING
  void set_first_token_deadline_for_testing(std::chrono::milliseconds deadline) { first_token_deadline_ = deadline; }
  void set_silence_limit_for_testing(std::chrono::milliseconds limit);
#endif

 private:
  ProviderAccess access_;
  std::shared_ptr<const net::HttpClient> http_client_;
  std::string default_model_;
  std::optional<std::string> fallback_model_;
  std::chrono::milliseconds first_token_deadline_ = kFirstTokenLimit;
  bool text_only_ = false;
  bool report_progress_ = false;
};

}  // namespace parlune::ai::llm
