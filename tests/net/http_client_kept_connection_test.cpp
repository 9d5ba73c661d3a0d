/*
 * Pins down when HttpClient may reuse a kept connection and when it may send a request a second
 * time. A RawHttpPeer scripts its replies by connection number and by the request's position on
 * that connection, both counted from 0. The tests first send one request to leave a connection
 * open, then disturb that connection and count the requests and connections the peer saw. The rule
 * they keep is that a POST is repeated only if the server cannot have begun a real answer to it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "net/http_client.h"
#include "support/raw_http_peer.h"

namespace parlune::net {
namespace {

using test::http_answer;
using test::RawHttpPeer;
using test::RawReply;
using test::RawRequest;

// Each request is answered with its own path, so an answer given to the wrong
// request shows.
RawReply echo_path(const RawRequest& request) { return {http_answer(200, request.path, "text/plain")}; }

// Everything here is a POST, the case where a careless repeat could make the server act twice.
Request post(const RawHttpPeer& peer, std::string_view path) {
  return Request{.method = Method::Post, .url = peer.url(path), .body = std::string("{\"q\":1}")};
}

std::size_t count_path(const RawHttpPeer& peer, std::string_view path) {
  // Held in a local so that begin and end belong to the same container.
  const auto requests = peer.requests();
  return std::count_if(requests.begin(), requests.end(), [&](const RawRequest& r) { return r.path == path; });
}

TEST(HttpClientKeptConnection, AConnectionWithInputWaitingIsClosedNotReused) {
  struct Case {
    const char* name;
    std::string waiting;
    bool closes;
  };
  const std::vector<Case> cases{
      {"an answer nobody asked for", http_answer(200, "/stale", "text/plain"), false},
      {"four stray bytes", "abcd", false},
      {"408 on the idle connection, left open", http_answer(408, "", "text/plain", "Connection: close\r\n"), false},
      {"408 on the idle connection, then its end", http_answer(408, "", "text/plain", "Connection: close\r\n"), true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    RawHttpPeer peer(echo_path);
    const HttpClient client;
    auto first = client.send(post(peer, "/one"));
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->body, "/one");
    // The bytes arrive while no request is under way. If the client reused this connection, it
    // would read them as the answer to /two, and the path check on the body would show it.
    peer.write_to_idle(each.waiting, each.closes);

    for (const char* path : {"/two", "/three"}) {
      auto answer = client.send(post(peer, path));
      ASSERT_TRUE(answer) << path << ": " << answer.error().message;
      EXPECT_EQ(answer->status, 200);
      EXPECT_EQ(answer->body, path);
    }
    EXPECT_EQ(peer.requests().size(), 3u);
    // /one used the first connection and /two had to open a second, which /three then reused. A
    // third connection would mean that good connections are thrown away as well.
    EXPECT_EQ(peer.connections(), 2u);
  }
}

TEST(HttpClientKeptConnection, A408OnAKeptConnectionIsAskedAgainOnANewOne) {
  // The server ends the kept connection just as the request comes.
  RawHttpPeer peer([](const RawRequest& request) -> RawReply {
    // Picks the second request on the first connection, which is /two. Its repeat arrives on
    // connection 1 and so gets the normal echo.
    if (request.connection == 0 && request.on_connection == 1) {
      return {http_answer(408, "", "text/plain", "Connection: close\r\n"), true};
    }
    return echo_path(request);
  });
  const HttpClient client;
  ASSERT_TRUE(client.send(post(peer, "/one")));
  auto answer = client.send(post(peer, "/two"));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "/two");
  // The peer saw /two twice, once on the kept connection and once on the new one, though the
  // caller got a single answer with status 200.
  EXPECT_EQ(count_path(peer, "/two"), 2u);
  EXPECT_EQ(peer.connections(), 2u);
}

TEST(HttpClientKeptConnection, ARequestIsSentAgainOnlyWhenNoAnswerByteCame) {
  struct Case {
    const char* name;
    std::string written;  // before the peer closes the kept connection
    bool repeated;
  };
  const std::vector<Case> cases{
      {"closed before the answer", "", true},
      {"eleven bytes of a status line", "HTTP/1.1 20", false},
      {"a status line without its line feed", "HTTP/1.1 200 OK\r", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    RawHttpPeer peer([&](const RawRequest& request) -> RawReply {
      if (request.connection == 0 && request.on_connection == 1) return {each.written, true};
      return echo_path(request);
    });
    const HttpClient client;
    ASSERT_TRUE(client.send(post(peer, "/feedback")));
    auto answer = client.send(post(peer, "/analysis"));
    // Once a single byte of an answer has come, even an incomplete status line, the server may
    // have acted on the request, so it must not go out again. With nothing written, the count is
    // 2: the lost try and its repeat.
    EXPECT_EQ(count_path(peer, "/analysis"), each.repeated ? 2u : 1u);
    if (each.repeated) {
      ASSERT_TRUE(answer) << answer.error().message;
      EXPECT_EQ(answer->body, "/analysis");
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().kind, HttpErrorKind::Transport);
    }
  }
}

TEST(HttpClientKeptConnection, AOneTimeRequestGoesOnANewConnectionAndOnlyOnce) {
  std::atomic<int> verifies = 0;
  // The counter moves only for /verify, because the path is tested first. The first /verify is
  // dropped without a byte and later ones are echoed.
  RawHttpPeer peer([&](const RawRequest& request) -> RawReply {
    // The service takes the code, then loses the connection before it answers.
    if (request.path == "/verify" && verifies++ == 0) return {"", true};
    return echo_path(request);
  });
  const HttpClient client;
  // Leaves a kept connection behind, so that /verify has one it could wrongly use.
  ASSERT_TRUE(client.send(post(peer, "/email")));
  auto verify = post(peer, "/verify");
  // An ordinary request closed without an answer byte would be repeated. This flag rules that out,
  // so the loss reaches the caller as a Transport error.
  verify.once = true;

  auto lost = client.send(verify);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().kind, HttpErrorKind::Transport);
  EXPECT_EQ(count_path(peer, "/verify"), 1u);
  // A second try by the user goes out, again on a connection of its own.
  auto retried = client.send(verify);
  ASSERT_TRUE(retried) << retried.error().message;
  for (const auto& request : peer.requests()) {
    if (request.path == "/verify") {
      // Position 0 means that the request was the first on its connection, so neither try went out
      // on a kept one.
      EXPECT_EQ(request.on_connection, 0u);
    }
  }
}

}  // namespace
}  // namespace parlune::net
