/*
 * Cuts body chunks into lines and turns each "data:" line into events for the handler. feed()
 * keeps an unfinished line in pending_ for the next chunk and passes complete ones to line(),
 * stopping at the first result other than More. got_text_ lasts across chunks, because an end
 * marker counts as success only after some text.
 */
#include "ai/llm/openai/answer_stream.h"

#include "ai/client_texts.h"
#include "ai/llm/openai/stream_event.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "json/strict.h"

namespace parlune::ai::llm {

namespace {

ProviderError no_text() { return ProviderError::bad_response("The provider returned no text"); }

bool is_failure_type(const std::string& type) {
  return type == "error" || type == "response.failed" || type == "response.incomplete";
}

}  // namespace

Result<AnswerStreamReader::Progress, ProviderError> AnswerStreamReader::feed(
    std::string_view chunk, const std::function<bool(AnswerEvent&&)>& on_event) {
  pending_.append(chunk);
  if (pending_.size() > kMaxPendingSseBytes)
    return unexpected(ProviderError::bad_response("SSE event exceeds size limit"));
  std::size_t start = 0;
  Result<Progress, ProviderError> progress = Progress::More;
  while (progress && *progress == Progress::More) {
    const std::size_t end = pending_.find('\n', start);
    // The unfinished tail waits for more bytes: after "data: a\nda" the line "data: a" is read and
    // "da" stays.
    if (end == std::string::npos) break;
    progress = line(std::string_view(pending_).substr(start, end - start), on_event);
    start = end + 1;
  }
  // Erased once after the loop, since the views given to line() point into pending_.
  pending_.erase(0, start);
  return progress;
}

Result<AnswerStreamReader::Progress, ProviderError> AnswerStreamReader::line(
    std::string_view raw, const std::function<bool(AnswerEvent&&)>& on_event) {
  // Checked per line, not per chunk: a chunk may end inside a multi-byte character, but a newline
  // byte is never part of one.
  if (!base::is_valid_utf8(raw)) return unexpected(ProviderError::bad_response("Invalid UTF-8 in SSE event"));
  const std::string_view text = base::trim_unicode_space(raw);
  if (text.empty() || text.starts_with(':') || !text.starts_with("data:")) return Progress::More;
  const std::string_view payload = base::trim_unicode_space(text.substr(5));
  if (payload == "[DONE]") {
    if (!got_text_) return unexpected(no_text());
    return Progress::Complete;
  }
  auto event = json::parse_strict(payload);
  if (!event) return Progress::More;  // not JSON: skipped

  // Usage comes before the type check, because a "response.completed" event can carry both the
  // counts and the end, and returning first would lose the counts.
  if (auto usage = parse_stream_usage(*event)) {
    if (!on_event(AnswerEvent{AnswerEvent::Kind::Usage, {}, *usage})) return Progress::Stopped;
  }
  if (event->is_object()) {
    const auto type = event->find("type");
    if (type != event->end() && type->is_string()) {
      const auto& name = type->get_ref<const std::string&>();
      if (is_failure_type(name)) {
        return unexpected(ProviderError::bad_response(client_texts::kResponseFailed));
      }
      if (name == "response.completed") {
        if (!got_text_) return unexpected(no_text());
        return Progress::Complete;
      }
    }
  }
  auto delta = parse_stream_delta(*event);
  // An empty piece does not count as text, so a stream of nothing else still ends in the no-text
  // error.
  if (!delta || delta->empty()) return Progress::More;
  got_text_ = true;
  if (!on_event(AnswerEvent{AnswerEvent::Kind::Text, std::move(*delta), {}})) return Progress::Stopped;
  return Progress::More;
}

}  // namespace parlune::ai::llm
