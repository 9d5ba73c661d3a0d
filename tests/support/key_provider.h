// A loopback server playing OpenAI and Groq for key tests: it answers the model
// lists (/v1/models and /openai/v1/models) with the status the test chooses, or
// holds the request without answering.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "secrets/provider_credentials.h"
#include "support/http_peer.h"

namespace parlune::test {

class KeyProvider {
 public:
  KeyProvider();

  // Every following key test gets this status (200 until told otherwise).
  void answer_with(int status) { status_.store(status); }
  // Every following key test waits until the server shuts down.
  void stay_silent() { silent_.store(true); }

  // Both services at this server.
  secrets::ProviderOrigins origins() const { return {peer_.origin(), peer_.origin()}; }
  std::vector<PeerRequest> requests() const { return peer_.requests(); }

 private:
  std::atomic<int> status_{200};
  std::atomic<bool> silent_{false};
  HttpPeer peer_;
};

}  // namespace parlune::test
