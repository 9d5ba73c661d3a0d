/*
 * Drives HttpClient into each way a request can fail and checks which HttpErrorKind comes back:
 * refused or hanging connects, silence, the total limit, cancellation and a dropped connection.
 * Most tests register handlers on a local HttpPeer that misbehave on purpose, while the connect
 * test uses bare sockets because it needs ports that refuse or never answer. Where it matters, the
 * tests also check how much reached the caller or the peer before the failure.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "net/http_client.h"
#include "support/http_peer.h"

namespace parlune::net {
namespace {

using namespace std::chrono_literals;
using test::HttpPeer;
using test::PeerRequest;

// Placed in both a header and a query string, so that an error message quoting either one would be
// caught by the find checks.
constexpr const char* kSecret = "sk-live-0123456789";

// A listening TCP socket on 127.0.0.1 that never accepts; with a backlog of
// zero, one finished handshake fills its queue and later connects hang.
class StuckListener {
 public:
  // The address leaves the port at 0, so the kernel picks a free one at bind. getsockname then
  // writes the real port back into address, which both port_ and the filler's connect need, so it
  // must come before them.
  StuckListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)), filler_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(fd_, 0), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
    // The kernel completes this handshake without any accept, and the connection then sits in the
    // queue. It has to stay open for the object's lifetime, because it is what keeps the queue
    // full and makes a client's connect hang.
    EXPECT_EQ(connect(filler_, reinterpret_cast<sockaddr*>(&address), length), 0);
  }
  ~StuckListener() {
    close(filler_);
    close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_;
  int filler_;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
std::string closed_port_url() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 reserves a port that is free at this moment. Since listen is never called
  // and the socket is closed before the URL is returned, a connect to that port is refused at once
  // instead of hanging.
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1/models?key=" + kSecret;
}

TEST(HttpClientFailure, ConnectFailuresAreTheirOwnKinds) {
  StuckListener stuck;
  // Only the connect limit is set. The refused connect fails without needing it, while the hanging
  // one ends through it after 200 ms.
  HttpClient client({.timeouts = {.connect = 200ms}});
  const Headers secret_headers{{"Authorization", std::string("Bearer ") + kSecret}};

  auto refused = client.send(Request{.url = closed_port_url(), .headers = secret_headers});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpErrorKind::Connect);
  EXPECT_EQ(refused.error().message.find(kSecret), std::string::npos) << refused.error().message;

  auto hanging = client.send(Request{.url = stuck.url(), .headers = secret_headers});
  ASSERT_FALSE(hanging);
  EXPECT_EQ(hanging.error().kind, HttpErrorKind::ConnectTimeout);
  // A connect timeout has a kind of its own, yet it must still count as a timeout for callers that
  // only ask is_timeout.
  EXPECT_TRUE(hanging.error().is_timeout());
  EXPECT_EQ(hanging.error().message.find(kSecret), std::string::npos) << hanging.error().message;
}

TEST(HttpClientFailure, SilentPeerHitsTheInactivityTimeout) {
  HttpPeer peer;
  peer.get("/silent", [&](const PeerRequest&, httplib::Response&) { peer.hold(); });
  peer.get("/stalls", [&](const PeerRequest&, httplib::Response& response) {
    // One event goes out and the feed is then neither finished nor dropped, so the client is left
    // waiting in the middle of a body.
    peer.stream(response, "text/event-stream")->push("data: first\n\n");
  });
  HttpClient client({.timeouts = {.inactivity = 200ms}});

  // The same limit has to cover both waits: the one for the start of an answer and the one between
  // two pieces of a body.
  for (const char* path : {"/silent", "/stalls"}) {
    SCOPED_TRACE(path);
    std::string body;
    auto head = client.stream(Request{.url = peer.url(path)}, {nullptr, [&](std::string_view piece) {
                                                                 body.append(piece);
                                                                 return true;
                                                               }});
    ASSERT_FALSE(head);
    EXPECT_EQ(head.error().kind, HttpErrorKind::InactivityTimeout);
    EXPECT_TRUE(head.error().is_timeout()) << head.error().message;
    // What arrived before the silence has already been handed to the callback, so a failed stream
    // can still leave the caller with part of a body.
    EXPECT_EQ(body, std::string(path) == "/stalls" ? "data: first\n\n" : "");
  }
}

TEST(HttpClientFailure, TotalTimeoutEndsEvenASteadyTrickle) {
  HttpPeer peer;
  // A byte every 20 ms keeps the inactivity limit from ever firing.
  peer.get("/trickle", [](const PeerRequest&, httplib::Response& response) {
    // The library calls this provider again and again for as long as it returns true, so the body
    // has no end of its own. Once the client has gone, the failing write returns false and stops
    // it.
    response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(20ms);
      return sink.write("x", 1);
    });
  });
  HttpClient client({.timeouts = {.total = 10s, .inactivity = 5s}});
  std::size_t received = 0;

  // The request brings its own total of 300 ms, far below the client's 10 s. At one byte per 20 ms
  // or slower, that leaves time for about 15 bytes at most.
  auto head = client.stream(Request{.url = peer.url("/trickle"), .timeouts = {.total = 300ms}},
                            {nullptr, [&](std::string_view piece) {
                               received += piece.size();
                               return true;
                             }});

  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().kind, HttpErrorKind::TotalTimeout);
  // Bytes must have come through, or the test would only show a limit on waiting for the answer
  // and not one that cuts off a running body.
  EXPECT_GT(received, 0u);
}

TEST(HttpClientFailure, CancelFromAnotherThreadStopsAStream) {
  HttpPeer peer;
  // A slow peer: by its first byte the client has no timer of its own left
  // running, so only the token's wake-up can end its wait.
  peer.get("/stream", [&](const PeerRequest&, httplib::Response& response) {
    std::this_thread::sleep_for(300ms);
    peer.stream(response, "text/event-stream")->push("data: first\n\n");
  });
  HttpClient client;  // no time limits
  rt::CancellationToken token;
  rt::CancellationToken returned;
  // Declared after both tokens, so it is destroyed first. Its destructor joins the thread, which
  // uses the tokens by reference and must not outlive them.
  std::jthread canceller;

  auto head = client.stream(Request{.url = peer.url("/stream")},
                            {nullptr,
                             [&](std::string_view) {
                               // The cancel comes from a second thread while this callback returns
                               // true and lets the client go back to waiting. The feed is fetched
                               // before the thread starts, so the fallback drop has it at hand.
                               canceller = std::jthread([&, feed = peer.wait_for_feed()] {
                                 token.cancel();
                                 // A missed wake-up ends as a dropped stream, not a hang.
                                 if (!returned.wait_for(20s)) feed->drop();
                               });
                               return true;
                             }},
                            token);
  // Releases the canceller from its wait of up to 20 s. It stands before the assertions because a
  // failing ASSERT returns from the test, and the join would then have to sit out that wait.
  returned.cancel();

  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().kind, HttpErrorKind::Cancelled);
}

TEST(HttpClientFailure, CancelledTokenSendsNothing) {
  HttpPeer peer;
  HttpClient client;
  rt::CancellationToken token;
  // The token is cancelled before send is called, so the client has to look at it before it sends
  // anything; the empty request list below proves that it did.
  token.cancel();

  auto response = client.send(Request{.url = peer.url("/any")}, token);

  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Cancelled);
  EXPECT_TRUE(peer.requests().empty());
}

TEST(HttpClientFailure, DroppedConnectionIsATransportError) {
  HttpPeer peer;
  peer.get("/short", [&](const PeerRequest&, httplib::Response& response) {
    // The handler passes a length of 100 but pushes only ten bytes before the drop, so this body
    // ends short of its length. The other route gives no length and is dropped without finish, so
    // its end is missing instead.
    auto feed = peer.stream(response, "application/octet-stream", 100);
    feed->push(std::string(10, 'a'));
    feed->drop();
  });
  peer.get("/chunked", [&](const PeerRequest&, httplib::Response& response) {
    auto feed = peer.stream(response, "text/event-stream");
    feed->push("data: first\n\n");
    feed->drop();
  });
  HttpClient client;

  for (const char* path : {"/short", "/chunked"}) {
    SCOPED_TRACE(path);
    auto response = client.send(Request{.url = peer.url(path)});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Transport) << response.error().message;
  }
  // Bytes of the answer had arrived: sending the request again could answer it twice.
  EXPECT_EQ(peer.requests().size(), 2u);
}

}  // namespace
}  // namespace parlune::net
