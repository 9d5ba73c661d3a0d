// A launcher that plays the browser of a Google sign-in: it reads redirect_to
// from the opened address and sends the scripted requests to it, each on its
// own raw connection, one after the other, keeping what came back.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/launcher.h"

namespace parlune::test {

struct BrowserRequest {
  std::string text;    // "{state}" stands for the attempt's state; empty: connect and stay silent
  bool split = false;  // written in two pieces
  bool reset = false;  // the connection is reset after the text, without waiting for a reply
  bool hold = false;   // left open and silent until the browser goes, without waiting for a reply
};

class FakeBrowser final : public platform::Launcher {
 public:
  ~FakeBrowser() override;

  Result<void, std::string> open_uri(std::string_view uri) override;

  // What the next opened address plays; nothing scripted: no call at all.
  void script(std::vector<BrowserRequest> requests) { script_ = std::move(requests); }
  void fail_with(std::string message) { failure_ = std::move(message); }

  std::vector<std::string> opened() const;
  std::vector<std::string> replies();  // waits until every scripted request was answered

 private:
  std::vector<BrowserRequest> script_;
  std::optional<std::string> failure_;
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::vector<std::string> replies_;
  std::vector<std::thread> players_;
  std::vector<int> held_;  // connections left open, closed as the browser goes
};

// A GET of the redirect target with that query and the browser's usual head.
std::string callback_request(std::string_view query, std::string_view path = "/auth/callback");

}  // namespace parlune::test
