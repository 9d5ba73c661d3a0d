/*
 * Cuts a stream of chunks into lines and hands the text in them to the sink. A chunk may end
 * anywhere, even inside a character, so UTF-8 is checked on whole lines. The running total and the
 * unfinished tail carry over between calls, so each stream needs its own object; a last line
 * without a line feed is never read.
 */
#include "account/managed/answer_lines.h"

#include "account/managed/managed_texts.h"
#include "ai/llm/openai/stream_event.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "json/strict.h"

namespace parlune::account {
namespace {

ai::ProviderError invalid_stream() { return ai::ProviderError::bad_response(managed_texts::kInvalidStream); }

}  // namespace

Result<bool, ai::ProviderError> AnswerLines::feed(std::string_view chunk) {
  total_ += chunk.size();
  // The limit covers skipped lines too and so also bounds the pending tail.
  if (total_ > kMaxAnswerStreamBytes) return unexpected(ai::ProviderError::bad_response(managed_texts::kAnswerTooLong));
  std::size_t start = 0;
  for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n', start)) {
    Result<bool, ai::ProviderError> done = false;
    // A line that lies wholly in this chunk is read in place, without a copy.
    if (pending_.empty()) {
      done = line(chunk.substr(start, lf - start));
    } else {
      pending_.append(chunk.substr(start, lf - start));
      done = line(pending_);
      pending_.clear();
    }
    if (!done || *done) return done;
    start = lf + 1;
  }
  pending_.append(chunk.substr(start));
  return false;
}

Result<bool, ai::ProviderError> AnswerLines::line(std::string_view text) {
  if (!base::is_valid_utf8(text)) return unexpected(invalid_stream());
  const auto trimmed = base::trim_unicode_space(text);
  if (trimmed.size() < 5 || !trimmed.starts_with("data:")) return false;
  const auto data = base::trim_unicode_space(trimmed.substr(5));
  if (data == "[DONE]") return true;
  auto event = json::parse_strict(data);
  if (!event) return unexpected(invalid_stream());
  auto piece = ai::llm::parse_stream_delta(*event);
  // Valid JSON without a text piece is skipped, not treated as an error.
  if (!piece) return false;
  if (!sink_(std::move(*piece))) return unexpected(ai::ProviderError::cancelled());
  return false;
}

}  // namespace parlune::account
