// The one interface every answer model sits behind: the OpenAI-compatible
// client and the managed service. An answer arrives as a stream of chunks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/chat_message.h"
#include "ai/provider_error.h"
#include "ai/traits/provider_access.h"
#include "base/result.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"

namespace parlune::ai {

struct ChatRequest {
  std::string instructions{};                   // the system instructions
  std::vector<ChatMessage> messages{};          // the conversation, in order
  std::vector<std::string> images{};            // data URLs for the last message
  std::string model{};                          // empty: the provider's default model
  std::optional<std::string> reasoning_effort{};
  std::uint32_t max_output_tokens = 0;
  // The first attempt's key read, when the caller started it ahead (see
  // ChatProvider::start_authorization); otherwise the provider reads the key.
  std::optional<StartedAuthorization> authorization{};
};

// Counts reported by the service, saturated at the u32 maximum.
struct ChatUsage {
  std::uint32_t input_tokens = 0;
  std::uint32_t cached_input_tokens = 0;
  std::uint32_t output_tokens = 0;

  bool operator==(const ChatUsage&) const = default;
};

struct ChatStreamChunk {
  std::string text{};                          // a piece of the answer; empty in other chunks
  std::string model{};                         // the model of the attempt that produced it
  std::optional<std::string> finish_reason{};  // set only by the managed service
  std::optional<ChatUsage> usage{};
  bool attempt_started = false;                // announces a new attempt and its model

  bool operator==(const ChatStreamChunk&) const = default;
};

// An error item is always the last one.
using ChatStreamItem = Result<ChatStreamChunk, ProviderError>;

// The receiving side of one answer. Dropping it stops the producer at its next send.
class ChatStream {
 public:
  explicit ChatStream(rt::Receiver<ChatStreamItem> receiver) : receiver_(std::move(receiver)) {}

  // The next item, waiting for it; nothing once the producer has finished.
  std::optional<ChatStreamItem> next() {
    auto item = receiver_.recv();
    if (!item) return std::nullopt;
    return std::move(*item);
  }
  // The same, giving up when the token fires; the token then tells why nothing came.
  std::optional<ChatStreamItem> next(const rt::CancellationToken& token) {
    auto item = receiver_.recv(token);
    if (!item) return std::nullopt;
    return std::move(*item);
  }

 private:
  rt::Receiver<ChatStreamItem> receiver_;
};

class ChatProvider {
 public:
  virtual ~ChatProvider() = default;

  // Whether the provider refuses images.
  virtual bool text_only() const = 0;

  // Starts the answer and returns its stream at once; the token cancels it.
  virtual ChatStream stream_chat(ChatRequest request, rt::CancellationToken token) const = 0;

  // Starts reading the key of the next request, to run beside the caller's
  // building of it; none for a provider that needs no read of its own.
  virtual std::optional<StartedAuthorization> start_authorization() const { return std::nullopt; }
};

}  // namespace parlune::ai
