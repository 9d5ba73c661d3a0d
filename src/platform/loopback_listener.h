// A one-shot HTTP listener on 127.0.0.1 at a port the system picks, for a
// browser's redirect back to the program. It serves loopback peers only, up to
// 64 connections side by side, each within its own read window; reads at most
// 8192 bytes of each request, answers every request with one fixed reply, drops
// a connection that breaks, and ends when the handler takes a request, the
// token fires or the deadline passes. Its sockets are the system's: the POSIX
// implementation is platform/posix/loopback_listener.cpp.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rt/cancellation_token.h"

namespace parlune::platform {

struct ListenerLimits {
  std::chrono::milliseconds read{std::chrono::seconds(3)};   // gathering one request
  std::chrono::milliseconds write{std::chrono::seconds(1)};  // writing the reply
};

class LoopbackListener {
 public:
  enum class End { Taken, Cancelled, TimedOut, Failed };

  // The request bytes as gathered (nothing when the peer stayed silent past
  // the read limit); true when the request ends the wait.
  using Handler = std::function<bool(std::optional<std::string_view> request)>;

  static Result<LoopbackListener, std::string> bind();
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) = delete;
  LoopbackListener(const LoopbackListener&) = delete;
  ~LoopbackListener();

  int port() const { return port_; }

  End serve(const Handler& handler, std::string_view reply, const rt::CancellationToken& token,
            std::chrono::steady_clock::time_point deadline, ListenerLimits limits = {});

 private:
  LoopbackListener(int socket, int port) : socket_(socket), port_(port) {}
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace parlune::platform
