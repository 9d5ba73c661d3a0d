// The one interface every answer model sits behind: the OpenAI-compatible
// client and the managed service. An answer arrives as a stream of chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/chat_message_record.h"
#include "ai/errors/provider_error.h"
#include "ai/traits/provider_access.h"
#include "base/result.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"

namespace parlune::ai {

struct ChatRequest {
  std::string instructions{};           // the system instructions
  std::vector<ChatMessage> messages{};  // the conversation, in order
  std::vector<std::string> images{};    // data URLs for the last message
  std::string model{};                  // empty: the provider's default model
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
  bool attempt_started = false;  // announces a new attempt and its model

  bool operator==(const ChatStreamChunk&) const = default;
};

// An error item is always the last one.
using ChatStreamItem = Result<ChatStreamChunk, ProviderError>;

// An answer that its reader's own calls bring in, with no thread of its own.
class ChatStreamSource {
 public:
  virtual ~ChatStreamSource() = default;
  // The next item; nothing once the answer has ended, or when `wait` (may be
  // null) fires first, the rest then left for a later call.
  virtual std::optional<ChatStreamItem> next(const rt::CancellationToken* wait) = 0;
};

// The receiving side of one answer: a channel a producer task fills, or a source
// the reads drive. Dropping it stops the answer.
class ChatStream {
 public:
  explicit ChatStream(rt::Receiver<ChatStreamItem> receiver) : from_(std::move(receiver)) {}
  explicit ChatStream(std::unique_ptr<ChatStreamSource> source) : from_(std::move(source)) {}

  // The next item, waiting for it; nothing once the producer has finished.
  std::optional<ChatStreamItem> next() { return read(nullptr); }
  // The same, giving up when the token fires; the token then tells why nothing came.
  std::optional<ChatStreamItem> next(const rt::CancellationToken& token) { return read(&token); }

 private:
  std::optional<ChatStreamItem> read(const rt::CancellationToken* token) {
    if (auto* source = std::get_if<std::unique_ptr<ChatStreamSource>>(&from_)) return (*source)->next(token);
    auto& receiver = std::get<rt::Receiver<ChatStreamItem>>(from_);
    auto item = receiver.recv(token);
    if (!item) return std::nullopt;
    return std::move(*item);
  }

  std::variant<rt::Receiver<ChatStreamItem>, std::unique_ptr<ChatStreamSource>> from_;
};

class ChatProvider {
 public:
  virtual ~ChatProvider() = default;

  // Whether the provider refuses images.
  virtual bool text_only() const = 0;

  // Returns the answer's stream at once (a client may send its request only at
  // the stream's first read); the token cancels it.
  virtual ChatStream stream_chat(ChatRequest request, rt::CancellationToken token) const = 0;

  // Starts reading the key of the next request, to run beside the caller's
  // building of it; none for a provider that needs no read of its own.
  virtual std::optional<StartedAuthorization> start_authorization() const { return std::nullopt; }
};

}  // namespace parlune::ai
