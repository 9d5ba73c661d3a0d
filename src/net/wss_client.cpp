/*
 * Opens one TLS WebSocket connection and exchanges text messages over it, as blocking calls built
 * on asynchronous operations. Each public step starts an operation whose handler fills the local
 * `done` and `ec`, then calls Connection::finish, which runs the io_context on the calling thread
 * until that handler has run. The deadline timer and the posted cancellation are served by the
 * same loop and end a step by closing the socket. connect must come first: until it has created
 * the stream, send_text and read_text fail at once.
 */
#include "net/wss_client.h"

#include <openssl/ssl.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>

namespace parlune::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// Parses the text without resolving it. An IPv6 address counts only when bare: "::1" is one,
// "[::1]" is not.
bool is_ip_address(const std::string& host) {
  error_code ec;
  (void)asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

struct WssTextClient::Connection {
  // Declared first so that it is destroyed last: the others hold its executor.
  asio::io_context io;
  ssl::context tls{ssl::context::tls_client};
  tcp::resolver resolver{io};
  asio::steady_timer timer{io};
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws;
  beast::flat_buffer buffer;
  rt::CancellationToken token;
  // Set by handlers that run inside finish and never reset, so every later step reports the same
  // timeout or cancellation.
  bool timed_out = false;
  bool cancelled = false;
  rt::CancellationToken::Registration woken;

  Connection(std::chrono::steady_clock::time_point deadline, rt::CancellationToken cancel) : token(std::move(cancel)) {
    timer.expires_at(deadline);
    timer.async_wait([this](const error_code& ec) {
      if (ec) return;
      timed_out = true;
      drop();
    });
    // Posted, not run on the cancelling thread: only the io_context's thread touches the socket.
    woken = token.on_cancel([this] {
      asio::post(io, [this] {
        cancelled = true;
        drop();
      });
    });
  }

  // Ends the registration before any member goes, since its callback captures `this` and posts to
  // io.
  ~Connection() { woken = {}; }

  // Closing the socket makes the pending operation complete with an error, which sets `done` and
  // lets finish leave its loop.
  void drop() {
    resolver.cancel();
    if (ws) {
      error_code ignored;
      beast::get_lowest_layer(*ws).socket().close(ignored);
    }
  }

  // Runs the io_context until the step started before has called back.
  Result<void, WssFailure> finish(const bool& done, const error_code& ec) {
    // A timeout or cancellation does not break this loop: the pending handler writes to the
    // caller's locals by reference, so it has to run before they go out of scope. run_one returns
    // 0 once no work is left.
    while (!done && io.run_one() > 0) {
    }
    // Checked before `ec`, because a dropped socket also shows up there as an ordinary error. The
    // token is asked as well, for a cancellation whose posted handler has not run yet.
    if (cancelled || token.is_cancelled()) return unexpected(WssFailure::Cancelled);
    if (timed_out) return unexpected(WssFailure::TimedOut);
    if (!done || ec) return unexpected(WssFailure::Failed);
    return {};
  }
};

WssTextClient::WssTextClient(std::chrono::steady_clock::time_point deadline, rt::CancellationToken token)
    : connection_(std::make_unique<Connection>(deadline, std::move(token))) {}

WssTextClient::~WssTextClient() = default;

Result<void, WssFailure> WssTextClient::connect(const WssRequest& request) {
  auto& c = *connection_;
  if (c.token.is_cancelled()) return unexpected(WssFailure::Cancelled);
  error_code ec;
  if (!request.trusted_ca_pem.empty()) {
    c.tls.add_certificate_authority(asio::buffer(request.trusted_ca_pem), ec);
  } else {
    c.tls.set_default_verify_paths(ec);
  }
  if (ec) return unexpected(WssFailure::Failed);
  c.tls.set_verify_mode(ssl::verify_peer);
  // The context must be complete before the stream is created below, since an SSL session takes
  // its verification settings from the context at creation.
  c.tls.set_verify_callback(ssl::host_name_verification(request.host));

  c.ws.emplace(c.io, c.tls);
  auto& ws = *c.ws;
  // SNI carries DNS names only, so an address is left out.
  if (!is_ip_address(request.host) &&
      SSL_set_tlsext_host_name(ws.next_layer().native_handle(), request.host.c_str()) != 1) {
    return unexpected(WssFailure::Failed);
  }
  ws.read_message_max(request.read_message_max);
  // The headers are copied because the decorator runs later, during the handshake. set replaces a
  // field of the same name, so of a repeated name the last value is sent.
  ws.set_option(websocket::stream_base::decorator([headers = request.headers](websocket::request_type& handshake) {
    for (const auto& [name, value] : headers) handshake.set(name, value);
  }));

  bool done = false;
  tcp::resolver::results_type endpoints;
  c.resolver.async_resolve(request.host, request.port, [&](const error_code& e, tcp::resolver::results_type found) {
    ec = e;
    endpoints = std::move(found);
    done = true;
  });
  if (auto step = c.finish(done, ec); !step) return step;

  done = false;
  beast::get_lowest_layer(ws).async_connect(endpoints, [&](const error_code& e, const tcp::endpoint&) {
    ec = e;
    done = true;
  });
  if (auto step = c.finish(done, ec); !step) return step;

  done = false;
  ws.next_layer().async_handshake(ssl::stream_base::client, [&](const error_code& e) {
    ec = e;
    done = true;
  });
  if (auto step = c.finish(done, ec); !step) return step;

  // The Host value names the port unless it is the default: port 8443 gives "example.com:8443".
  const std::string host = request.port == "443" ? request.host : request.host + ":" + request.port;
  done = false;
  ws.async_handshake(host, request.target, [&](const error_code& e) {
    ec = e;
    done = true;
  });
  return c.finish(done, ec);
}

Result<void, WssFailure> WssTextClient::send_text(std::string_view text) {
  auto& c = *connection_;
  if (!c.ws) return unexpected(WssFailure::Failed);
  c.ws->text(true);
  bool done = false;
  error_code ec;
  // The buffer only points at the caller's text, which stays valid because finish does not return
  // before the write has ended.
  c.ws->async_write(asio::buffer(text.data(), text.size()), [&](const error_code& e, std::size_t) {
    ec = e;
    done = true;
  });
  return c.finish(done, ec);
}

Result<std::string, WssFailure> WssTextClient::read_text() {
  auto& c = *connection_;
  if (!c.ws) return unexpected(WssFailure::Failed);
  for (;;) {
    // async_read appends, so without this a binary message passed over would stand in front of the
    // next text.
    c.buffer.clear();
    bool done = false;
    error_code ec;
    c.ws->async_read(c.buffer, [&](const error_code& e, std::size_t) {
      ec = e;
      done = true;
    });
    if (auto step = c.finish(done, ec); !step) return unexpected(step.error());
    if (c.ws->got_text()) return beast::buffers_to_string(c.buffer.data());
  }
}

}  // namespace parlune::net
