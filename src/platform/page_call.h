// The contract between a page window and the code that answers its calls: the
// call record a transport hands on, the answer that goes back through its
// one-shot responder, the streaming channels a page opens for a call, and the
// page files the window loads from the program's own origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "rt/oneshot.h"

namespace parlune::platform {

// The transport's delivery of one page channel's messages: a streaming channel
// that a page created for one command call, received in index order.
class PageChannelSink {
 public:
  virtual ~PageChannelSink() = default;
  // False once the page or its channel is gone.
  virtual bool deliver(std::uint64_t index, const nlohmann::ordered_json& message) = 0;
  // The end mark, carrying the index that would have come next.
  virtual void end(std::uint64_t index) = 0;
};

// Copies share one channel; the end mark goes out when the last copy is gone.
class PageChannel {
 public:
  explicit PageChannel(std::shared_ptr<PageChannelSink> sink);

  // Sends one message with the next index; "channel closed" once the page or its
  // channel is gone.
  Result<void, std::string> send(const nlohmann::ordered_json& message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The window whose page made the call: "overlay", "settings" or "practice".
struct CallingWindow {
  std::string label;
};

// A result that travels to the page as raw bytes, without JSON or Base64.
struct BinaryResult {
  std::vector<std::uint8_t> bytes;
};

struct CommandAnswer {
  enum class Kind {
    Json,       // body: the result's JSON text
    Binary,     // body: the raw bytes of a BinaryResult
    Failure,    // body: the AppError object's JSON text
    Rejection,  // body: the plain-text rejection of an argument; the handler did not run
  };
  Kind kind;
  std::string body;

  bool operator==(const CommandAnswer&) const = default;
};

// Turns a page's channel reference into a channel; the reader error otherwise.
class ChannelOpener {
 public:
  virtual ~ChannelOpener() = default;
  virtual Result<PageChannel, std::string> open(const nlohmann::json& reference) = 0;
};

struct CommandCall {
  std::string name;
  nlohmann::json arguments;  // an object, keys in lower camel case
  CallingWindow window;
  rt::OneshotSender<CommandAnswer> responder;  // every taken call is answered exactly once
  std::shared_ptr<ChannelOpener> channels;     // null when the transport offers none
};

// One page file as the window receives it.
struct ServedPage {
  std::string path;  // the table entry that answered
  std::string content_type;
  std::string body;
  std::optional<std::string> csp;  // HTML only
};

}  // namespace parlune::platform
