/*
 * Scripts the answers of an HTTP peer and builds the JSON and server-sent events they consist of.
 * Every GET and POST goes to serve(), which picks an answer by path and plays its pieces into a
 * chunk feed, then finishes, drops or keeps that feed. Tests add answers and take held feeds on
 * their own thread while requests are being served, so the queues, the standing answers, the
 * fallback and the held feeds are guarded by one mutex.
 */
#include "support/fake_ai_server.h"

#include <chrono>
#include <stdexcept>

namespace parlune::test {

FakeAnswer json_answer(const nlohmann::json& body) { return FakeAnswer{.pieces = {body.dump()}}; }

// The body is the same JSON error object for every status; only the status and the headers differ.
FakeAnswer status_answer(int status, std::vector<std::pair<std::string, std::string>> headers) {
  return FakeAnswer{.status = status,
                    .headers = std::move(headers),
                    .pieces = {R"({"error":{"message":"scripted failure","type":"test"}})"}};
}

FakeAnswer sse_answer(std::vector<std::string> events, FakeAnswer::End end) {
  return FakeAnswer{.content_type = "text/event-stream", .pieces = std::move(events), .end = end};
}

std::string sse_data(const nlohmann::json& data) { return "data: " + data.dump() + "\n\n"; }
std::string sse_done() { return "data: [DONE]\n\n"; }

std::string transcript_delta(std::string_view delta) {
  return sse_data({{"type", "transcript.text.delta"}, {"delta", delta}});
}
std::string transcript_done(std::string_view text) {
  return sse_data({{"type", "transcript.text.done"}, {"text", text}});
}

// The event name stands both on the event line and as "type" in the data, and the two must agree.
std::string responses_delta(std::string_view delta) {
  return "event: response.output_text.delta\n" +
         sse_data({{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"delta", delta}});
}

std::string responses_completed(std::optional<std::uint64_t> input_tokens, std::optional<std::uint64_t> output_tokens,
                                std::optional<std::uint64_t> cached_tokens) {
  nlohmann::json response = {{"id", "resp_1"}, {"status", "completed"}};
  // Usage is written only when both counts are given, so a cached count without them is left out
  // too. With 100, 20 and 40 the usage holds 100 input tokens, 20 output tokens and 40 cached ones
  // in the details.
  if (input_tokens && output_tokens) {
    response["usage"] = {{"input_tokens", *input_tokens}, {"output_tokens", *output_tokens}};
    if (cached_tokens) response["usage"]["input_tokens_details"] = {{"cached_tokens", *cached_tokens}};
  }
  return "event: response.completed\n" + sse_data({{"type", "response.completed"}, {"response", response}});
}

std::string chat_delta(std::string_view content) {
  return sse_data({{"id", "chatcmpl-1"},
                   {"object", "chat.completion.chunk"},
                   {"choices", {{{"index", 0}, {"delta", {{"content", content}}}, {"finish_reason", nullptr}}}}});
}

// A chunk with usage has an empty choices array, so a reader must not count on a first choice.
std::string chat_usage(std::uint64_t prompt_tokens, std::uint64_t completion_tokens) {
  return sse_data({{"id", "chatcmpl-1"},
                   {"object", "chat.completion.chunk"},
                   {"choices", nlohmann::json::array()},
                   {"usage", {{"prompt_tokens", prompt_tokens}, {"completion_tokens", completion_tokens}}}});
}

std::vector<std::string> body_keys(const PeerRequest& request) {
  std::vector<std::string> keys;
  // ordered_json keeps the keys as they were sent, where plain json would sort them. With
  // exceptions off, a body that isn't JSON parses to a discarded value and gives an empty list.
  const auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
  if (!body.is_object()) return keys;
  for (const auto& item : body.items()) keys.push_back(item.key());
  return keys;
}

std::vector<std::string> part_names(const PeerRequest& request) {
  std::vector<std::string> names;
  for (const auto& each : request.parts) names.push_back(each.name);
  return names;
}

std::optional<std::string> part(const PeerRequest& request, std::string_view name) {
  for (const auto& each : request.parts) {
    if (each.name == name) return each.content;
  }
  return std::nullopt;
}

FakeAiServer::FakeAiServer(HttpPeer::Scheme scheme, int port) : peer_(scheme, {}, port) {
  peer_.post(".*", [this](const PeerRequest& request, httplib::Response& response) { serve(request, response); });
  peer_.get(".*", [this](const PeerRequest& request, httplib::Response& response) { serve(request, response); });
}

void FakeAiServer::otherwise(PeerHandler handler) {
  std::lock_guard lock(mutex_);
  otherwise_ = std::move(handler);
}

void FakeAiServer::answer(std::string_view path, FakeAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[std::string(path)].push_back(std::move(answer));
}

void FakeAiServer::answer_always(std::string_view path, FakeAnswer answer) {
  std::lock_guard lock(mutex_);
  standing_[std::string(path)] = std::move(answer);
}

std::shared_ptr<ChunkFeed> FakeAiServer::wait_for_held_stream() {
  std::unique_lock lock(mutex_);
  // Bounded, so that a client that never sends fails its test instead of hanging it.
  if (!held_changed_.wait_for(lock, std::chrono::seconds(60), [&] { return !held_.empty(); })) {
    throw std::runtime_error("no held answer stream within 60 s");
  }
  // Feeds are handed out in the order they were held, each to one caller only.
  auto feed = std::move(held_.front());
  held_.pop_front();
  return feed;
}

std::vector<PeerRequest> FakeAiServer::requests(std::string_view path) const {
  std::vector<PeerRequest> matching;
  for (auto& request : peer_.requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

// Looks for an answer in a fixed order: the path's queue, its standing answer, the fallback
// handler, then a 500 that names the path.
void FakeAiServer::serve(const PeerRequest& request, httplib::Response& response) {
  std::optional<FakeAnswer> answer;
  PeerHandler otherwise;
  {
    // The lock covers only the choice. The fallback and the streaming run without it, and the Hold
    // case below takes the same non-recursive mutex again, so it must be free by then.
    std::lock_guard lock(mutex_);
    otherwise = otherwise_;
    auto queue = answers_.find(request.path);
    // A used-up queue stays in the map as an empty deque, so finding the path isn't enough. With
    // one queued and one standing answer, the first request gets the queued one and later ones the
    // standing one.
    if (queue != answers_.end() && !queue->second.empty()) {
      answer = std::move(queue->second.front());
      queue->second.pop_front();
    } else if (auto standing = standing_.find(request.path); standing != standing_.end()) {
      // Copied, not moved, because the standing answer serves again.
      answer = standing->second;
    }
  }
  if (!answer && otherwise) return otherwise(request, response);
  if (!answer) {
    response.status = 500;
    response.set_content("no scripted answer for " + request.path, "text/plain");
    return;
  }
  response.status = answer->status;
  for (const auto& [name, value] : answer->headers) response.set_header(name, value);
  auto feed = peer_.stream(response, answer->content_type, answer->length);
  for (auto& piece : answer->pieces) feed->push(std::move(piece));
  switch (answer->end) {
    case FakeAnswer::End::Finish: feed->finish(); break;
    case FakeAnswer::End::Drop: feed->drop(); break;
    case FakeAnswer::End::Hold: {
      std::lock_guard lock(mutex_);
      // Held only after its pieces were pushed, so whatever the test feeds comes after them.
      held_.push_back(std::move(feed));
      held_changed_.notify_all();
      break;
    }
  }
}

}  // namespace parlune::test
