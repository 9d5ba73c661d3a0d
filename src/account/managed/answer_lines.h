// The reader of a managed answer stream: LF-separated lines, each decoded
// once it is complete, "data:" lines only, up to "[DONE]", 256000 bytes in all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ai/errors/provider_error.h"
#include "base/result.h"

namespace parlune::account {

inline constexpr std::size_t kMaxAnswerStreamBytes = 256000;

class AnswerLines {
 public:
  // Receives each text piece; false when nobody takes it any more.
  using PieceSink = std::function<bool(std::string piece)>;

  explicit AnswerLines(PieceSink sink) : sink_(std::move(sink)) {}

  // Reads one chunk; true once "[DONE]" was seen (the rest is not read).
  Result<bool, ai::ProviderError> feed(std::string_view chunk);

 private:
  Result<bool, ai::ProviderError> line(std::string_view text);

  PieceSink sink_;
  std::string pending_;  // the bytes after the last LF
  std::size_t total_ = 0;
};

}  // namespace parlune::account
