// A WebSocket client over TLS for text messages. Every step runs asynchronously
// on the connection's own io_context, so the deadline or the token closes the
// socket at once, whatever the step waits on.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "rt/cancellation_token.h"

namespace parlune::net {

enum class WssFailure { Failed, TimedOut, Cancelled };

struct WssRequest {
  std::string host;
  std::string port = "443";
  std::string target = "/";
  // Sent beside the handshake's own headers, which are the only others.
  std::vector<std::pair<std::string, std::string>> headers;
  // PEM certificates trusted instead of the system roots; empty for the system's.
  std::string trusted_ca_pem;
  std::size_t read_message_max = 16 * 1024 * 1024;
};

class WssTextClient {
 public:
  WssTextClient(std::chrono::steady_clock::time_point deadline, rt::CancellationToken token);
  // Drops the connection as it stands: no close frame, no TLS shutdown.
  ~WssTextClient();
  WssTextClient(const WssTextClient&) = delete;
  WssTextClient& operator=(const WssTextClient&) = delete;

  // Resolve, TCP, TLS (peer and name checked, SNI for host names) and the handshake.
  Result<void, WssFailure> connect(const WssRequest& request);
  Result<void, WssFailure> send_text(std::string_view text);
  // The next text message; binary messages are passed over. A close from the
  // peer, the end of the stream or a read error is a failure.
  Result<std::string, WssFailure> read_text();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace parlune::net
