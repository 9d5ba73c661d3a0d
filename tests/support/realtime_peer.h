// The scripted realtime WebSocket peer (tests/support/realtime_peer.py, on
// Debian's python3-websockets) over TLS with a certificate made for this run:
// its origin, the PEM to trust, and what it received.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/self_signed_certificate.h"
#include "support/temp_dir.h"

namespace parlune::test {

struct RealtimeReceived {
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::vector<std::string> texts;
  int close_code = 0;
  bool close_frame = false;
};

class RealtimePeer {
 public:
  // Plays `steps` (see the script) to each connection; listens on `host`, a
  // loopback address, with a certificate for 127.0.0.1 and localhost.
  explicit RealtimePeer(const nlohmann::json& steps, const std::string& host = "127.0.0.1");

  const std::string& origin() const { return origin_; }
  const std::string& ca_pem() const { return certificate_.pem(); }
  // Until the connection has brought `count` text messages; false when it ended first.
  bool wait_for_texts(std::size_t count);
  // What one connection brought, once it has ended; none when the peer
  // stopped first or no connection ended within the limit.
  std::optional<RealtimeReceived> next_connection(std::chrono::seconds limit = std::chrono::seconds(60));

 private:
  // One line of the peer's report into `current_`; false at the end of its output.
  bool read_entry(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

  SelfSignedCertificate certificate_;
  TempDir files_;
  std::optional<ChildProcess> peer_;
  std::string origin_;
  std::optional<RealtimeReceived> current_;
  bool ended_ = false;  // the current connection has ended
};

}  // namespace parlune::test
