// One command call as a transport hands it to the dispatcher, and the answer
// that goes back through the call's one-shot responder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/page_channel.h"
#include "base/result.h"
#include "rt/oneshot.h"

namespace parlune::lib {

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

}  // namespace parlune::lib
