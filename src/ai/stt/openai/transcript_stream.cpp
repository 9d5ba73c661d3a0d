/*
 * Rebuilds events from body chunks that may end anywhere, even inside a character.
 * parse_transcription_stream cuts the bytes into lines, handle_line gathers the data of one event
 * until a blank line, and handle_event applies it to the text. Everything unfinished waits in the
 * TranscriptStream, so one answer needs one such object, fed in order. finish_transcription_stream
 * is called after the last chunk.
 */
#include "ai/stt/openai/transcript_stream.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "json/strict.h"

namespace parlune::ai::stt {

namespace {

ProviderError stream_error() { return ProviderError::bad_response("Invalid or incomplete transcription stream"); }

// The text member `key` of an event, or null when it is missing or not a text.
const std::string* text_member(const nlohmann::json& event, const char* key) {
  const auto it = event.find(key);
  return it != event.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// One complete event's data; `delta_seen` is set when it appended a delta.
Result<void, ProviderError> handle_event(TranscriptStream& stream, const std::string& data, bool& delta_seen) {
  // This marker is not JSON, so it has to be caught before the strict parser would reject it.
  if (data == "[DONE]") return {};
  auto event = json::parse_strict(data);
  if (!event) return unexpected(stream_error());
  if (!event->is_object()) return {};
  const std::string* type = text_member(*event, "type");
  if (type == nullptr) return {};
  if (*type == "error") return unexpected(stream_error());
  if (*type == "transcript.text.done") {
    const std::string* text = text_member(*event, "text");
    // A second done event is an error, and so is a delta that follows the done event.
    if (stream.final_text || text == nullptr || text->size() > kMaxTranscriptText) return unexpected(stream_error());
    stream.final_text = *text;
  } else if (*type == "transcript.text.delta") {
    const std::string* delta = text_member(*event, "delta");
    // Checked before appending, so the text never passes the limit: with 131,000 bytes held, a
    // delta of 72 still fits and one of 73 fails.
    if (stream.final_text || delta == nullptr || stream.accumulated.size() + delta->size() > kMaxTranscriptText) {
      return unexpected(stream_error());
    }
    stream.accumulated += *delta;
    delta_seen = true;
  }
  return {};
}

Result<void, ProviderError> handle_line(TranscriptStream& stream, bool& delta_seen) {
  std::string_view line = stream.line;
  // UTF-8 is checked on the complete line, as a single chunk may hold only part of a character.
  if (!base::is_valid_utf8(line)) return unexpected(stream_error());
  while (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty()) {
    if (stream.data.empty()) return {};
    const std::string data = std::move(stream.data);
    // A moved-from string has no guaranteed content; clearing it makes sure that the next event
    // starts empty.
    stream.data.clear();
    return handle_event(stream, data, delta_seen);
  }
  if (!line.starts_with("data:")) return {};  // comments, event names, ids
  std::string_view value = line.substr(5);
  if (value.starts_with(' ')) value.remove_prefix(1);
  if (stream.data.size() + value.size() > kMaxTranscriptStreamLine) return unexpected(stream_error());
  if (!stream.data.empty()) stream.data.push_back('\n');
  stream.data.append(value);
  return {};
}

}  // namespace

Result<std::optional<std::string>, ProviderError> parse_transcription_stream(TranscriptStream& stream,
                                                                             std::string_view chunk) {
  // The sum stops at the largest size_t instead of wrapping to a small number that would pass the
  // limit.
  stream.received = chunk.size() > std::numeric_limits<std::size_t>::max() - stream.received
                        ? std::numeric_limits<std::size_t>::max()
                        : stream.received + chunk.size();
  if (stream.received > kMaxTranscriptStreamBytes) return unexpected(stream_error());

  bool delta_seen = false;
  while (!chunk.empty()) {
    const auto feed = chunk.find('\n');
    const std::string_view piece = chunk.substr(0, feed);
    // A byte is refused once the line already holds more than the limit.
    if (!piece.empty() && stream.line.size() + piece.size() - 1 > kMaxTranscriptStreamLine) {
      return unexpected(stream_error());
    }
    stream.line.append(piece);
    // The unfinished line stays in stream.line and is continued by the next chunk.
    if (feed == std::string_view::npos) break;
    chunk.remove_prefix(feed + 1);
    auto handled = handle_line(stream, delta_seen);
    stream.line.clear();
    if (!handled) return unexpected(std::move(handled.error()));
  }
  // Several deltas in one chunk give a single text that holds them all.
  if (!delta_seen) return std::optional<std::string>{};
  return std::optional<std::string>(stream.accumulated);
}

// The text is moved out, so call this once per stream.
Result<std::string, ProviderError> finish_transcription_stream(TranscriptStream& stream) {
  if (!stream.final_text) return unexpected(stream_error());
  return std::move(*stream.final_text);
}

}  // namespace parlune::ai::stt
