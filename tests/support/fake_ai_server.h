// A loopback stand-in for the OpenAI and Groq APIs: transcriptions (JSON or
// SSE), responses and chat completions (SSE), each answer scripted by the test
// (any status, slow, cut off, oversized or malformed) and every request recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_peer.h"

namespace parlune::test {

inline constexpr std::string_view kOpenAiTranscriptions = "/v1/audio/transcriptions";
inline constexpr std::string_view kGroqTranscriptions = "/openai/v1/audio/transcriptions";
inline constexpr std::string_view kResponses = "/v1/responses";
inline constexpr std::string_view kChatCompletions = "/v1/chat/completions";
inline constexpr std::string_view kGroqChatCompletions = "/openai/v1/chat/completions";

struct FakeAnswer {
  enum class End {
    Finish,  // the body ends normally after the pieces
    Drop,    // the connection closes after the pieces
    Hold,    // the stream stays open and silent; the test may feed it (wait_for_held_stream)
  };
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string content_type = "application/json";
  std::vector<std::string> pieces{};  // the body, written piece by piece
  End end = End::Finish;
  std::optional<std::size_t> length{};  // an announced Content-Length instead of chunks
};

FakeAnswer json_answer(const nlohmann::json& body);
FakeAnswer status_answer(int status, std::vector<std::pair<std::string, std::string>> headers = {});
FakeAnswer sse_answer(std::vector<std::string> events, FakeAnswer::End end = FakeAnswer::End::Finish);

// Server-sent events as the services write them.
std::string sse_data(const nlohmann::json& data);
std::string sse_done();  // "data: [DONE]"
std::string transcript_delta(std::string_view delta);
std::string transcript_done(std::string_view text);
std::string responses_delta(std::string_view delta);
std::string responses_completed(std::optional<std::uint64_t> input_tokens = std::nullopt,
                                std::optional<std::uint64_t> output_tokens = std::nullopt,
                                std::optional<std::uint64_t> cached_tokens = std::nullopt);
std::string chat_delta(std::string_view content);
std::string chat_usage(std::uint64_t prompt_tokens, std::uint64_t completion_tokens);

// The top-level keys of a JSON request body, in the order they were sent.
std::vector<std::string> body_keys(const PeerRequest& request);
// The names of a multipart request's parts, in order.
std::vector<std::string> part_names(const PeerRequest& request);
// The content of the first part with that name, if there is one.
std::optional<std::string> part(const PeerRequest& request, std::string_view name);

class FakeAiServer {
 public:
  explicit FakeAiServer(HttpPeer::Scheme scheme = HttpPeer::Scheme::Http, int port = 0);

  std::string openai_origin() const { return peer_.origin(); }
  std::string groq_origin() const { return peer_.origin() + "/openai"; }
  HttpPeer& peer() { return peer_; }

  // Queues the next answer for that path; each is used once, in order. A
  // request with nothing queued gets the standing answer, or else 500.
  void answer(std::string_view path, FakeAnswer answer);
  void answer_always(std::string_view path, FakeAnswer answer);
  // Serves every GET or POST that has no scripted answer (instead of a 500).
  void otherwise(PeerHandler handler);

  // The stream of the next answer that ended with Hold, once its pieces are out;
  // throws when none comes within a minute.
  std::shared_ptr<ChunkFeed> wait_for_held_stream();

  std::vector<PeerRequest> requests(std::string_view path) const;

 private:
  void serve(const PeerRequest& request, httplib::Response& response);

  HttpPeer peer_;
  mutable std::mutex mutex_;
  std::condition_variable held_changed_;
  std::map<std::string, std::deque<FakeAnswer>, std::less<>> answers_;
  std::map<std::string, FakeAnswer, std::less<>> standing_;
  std::deque<std::shared_ptr<ChunkFeed>> held_;
  PeerHandler otherwise_;
};

}  // namespace parlune::test
