// Answers through the managed service: one POST /v1/ai/answers per answer,
// its event stream turned into chunks on a channel of 32. A start chunk
// ("managed", attempt_started), the pieces, an end chunk ("stop"); or one
// ProviderError last.
#pragma once

#include <memory>

#include "account/managed/readiness.h"
#include "ai/traits/chat_provider.h"

namespace parlune::account {

inline constexpr std::size_t kAnswerChannelCapacity = 32;

class ManagedChatProvider final : public ai::ChatProvider {
 public:
  explicit ManagedChatProvider(std::shared_ptr<const ManagedContext> context) : context_(std::move(context)) {}

  bool text_only() const override { return false; }
  ai::ChatStream stream_chat(ai::ChatRequest request, rt::CancellationToken token) const override;

 private:
  std::shared_ptr<const ManagedContext> context_;
};

}  // namespace parlune::account
