// Reads the server-sent event stream of a streamed answer (Responses or Chat
// Completions form) chunk by chunk into text pieces, usage reports and the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ai/errors/provider_error.h"
#include "ai/traits/chat_provider.h"
#include "base/result.h"

namespace parlune::ai::llm {

// The bytes after the last complete line may not grow beyond this.
inline constexpr std::size_t kMaxPendingSseBytes = 1'048'576;

struct AnswerEvent {
  enum class Kind { Text, Usage };
  Kind kind;
  std::string text{};  // Text: a non-empty piece of the answer
  ChatUsage usage{};   // Usage
};

class AnswerStreamReader {
 public:
  enum class Progress {
    More,      // the answer goes on
    Complete,  // "[DONE]" or "response.completed" after some text
    Stopped,   // the event handler asked to stop
  };

  // Feeds one body chunk and hands each event to `on_event` in order; a false
  // from it stops the reading.
  Result<Progress, ProviderError> feed(std::string_view chunk, const std::function<bool(AnswerEvent&&)>& on_event);

 private:
  Result<Progress, ProviderError> line(std::string_view line, const std::function<bool(AnswerEvent&&)>& on_event);

  std::string pending_;
  bool got_text_ = false;
};

}  // namespace parlune::ai::llm
