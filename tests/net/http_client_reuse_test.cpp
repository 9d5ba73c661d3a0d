/*
 * Checks that separate HttpClient objects share kept TLS connections to one host, and where that
 * sharing has to stop. The peer serves event streams that the reader leaves early, plus one plain
 * JSON answer, and counts requests, connections and handshakes. Clients with different timeouts
 * but the same trusted certificate share a connection, while clients with other roots must not. A
 * kept connection that the peer has closed is replaced without the caller seeing an error.
 */
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/http_peer.h"
#include "support/self_signed_certificate.h"

namespace parlune::net {
namespace {

using test::HttpPeer;
using test::PeerRequest;
using test::sse_event;

// An event stream whose reader has what it wants before the body ends: the end
// event, then a trailing event the reader never looks at.
void serve_events(HttpPeer& peer) {
  // The handler keeps a reference to peer, so the peer passed in must live as long as it can still
  // be asked.
  peer.post("/v1/responses", [&](const PeerRequest&, httplib::Response& response) {
    auto feed = peer.stream(response, "text/event-stream");
    feed->push(sse_event("Hello", "delta"));
    feed->push(sse_event("{}", "done"));
    feed->push(sse_event("{}", "trailer"));
    feed->finish();
  });
  peer.post("/v1/audio/transcriptions", [](const PeerRequest&, httplib::Response& response) {
    response.set_content("{\"text\":\"hi\"}", "application/json");
  });
}

// Reads events until "done", then asks to stop.
Result<std::string, HttpError> read_until_done(const HttpClient& client, const std::string& url) {
  std::string body;
  auto head = client.stream(Request{.method = Method::Post, .url = url, .body = std::string("{}")},
                            {nullptr, [&](std::string_view piece) {
                               body.append(piece);
                               // Searches the whole body so far and not just the new piece,
                               // because the marker may be split between two pieces. Returning
                               // false asks the client to stop.
                               return body.find("event: done") == std::string::npos;
                             }});
  // Stopping through the callback is not a failure: head still holds a value then, and only real
  // errors are passed on.
  if (!head) return unexpected(std::move(head.error()));
  return body;
}

TEST(HttpClientReuse, ClientsOfOneHostShareOneTlsConnection) {
  HttpPeer peer(HttpPeer::Scheme::Https);
  serve_events(peer);
  const std::string pem = peer.certificate_pem();
  // Different options, as the answer and transcription clients have.
  HttpClient answers({.timeouts = {.inactivity = std::chrono::seconds(30)}, .trusted_ca_pem = pem});
  HttpClient transcription({.timeouts = {.total = std::chrono::seconds(15)}, .trusted_ca_pem = pem});
  HttpClient vision({.tcp_keepalive = std::chrono::seconds(20), .trusted_ca_pem = pem});

  for (int answer = 0; answer < 3; ++answer) {
    auto body = read_until_done(answers, peer.url("/v1/responses"));
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_EQ(body->find("trailer"), std::string::npos);
  }
  auto text = transcription.send(Request{.method = Method::Post,
                                         .url = peer.url("/v1/audio/transcriptions"),
                                         .body = MultipartForm().file("file", "a.wav", "audio/wav", "RIFF")});
  ASSERT_TRUE(text) << text.error().message;
  ASSERT_TRUE(read_until_done(vision, peer.url("/v1/responses")));

  // Three answers, one transcription and one vision request make five, all over one connection and
  // one handshake. Leaving a stream early therefore must not cost the connection.
  EXPECT_EQ(peer.requests().size(), 5u);
  EXPECT_EQ(peer.connections(), 1u);
  EXPECT_EQ(peer.handshakes(), 1);
}

TEST(HttpClientReuse, AConnectionVerifiedForOtherRootsIsNeverReused) {
  HttpPeer peer(HttpPeer::Scheme::Https);
  serve_events(peer);
  const test::SelfSignedCertificate stranger;
  const HttpClient trusting({.trusted_ca_pem = peer.certificate_pem()});
  // Leaves a verified connection open that the clients below could pick up if the trusted roots
  // were not compared.
  ASSERT_TRUE(read_until_done(trusting, peer.url("/v1/responses")));

  for (const std::string& roots : {std::string(), stranger.pem()}) {
    SCOPED_TRACE(roots.empty() ? "system roots" : "another certificate");
    auto refused = read_until_done(HttpClient({.trusted_ca_pem = roots}), peer.url("/v1/responses"));
    ASSERT_FALSE(refused);
    // With no connection to borrow, each client has to do its own handshake, and the peer's
    // certificate fails against its roots. That counts as a Connect error, and the request itself
    // is never sent, so the peer's count stays at 1.
    EXPECT_EQ(refused.error().kind, HttpErrorKind::Connect);
  }
  EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(HttpClientReuse, APeerClosingItsKeptConnectionsGoesUnnoticed) {
  HttpPeer peer(HttpPeer::Scheme::Https);
  serve_events(peer);
  HttpClient client({.trusted_ca_pem = peer.certificate_pem()});

  for (int answer = 0; answer < 3; ++answer) {
    auto body = read_until_done(client, peer.url("/v1/responses"));
    ASSERT_TRUE(body) << "answer " << answer << ": " << body.error().message;
    EXPECT_NE(body->find("Hello"), std::string::npos);
    // Closes the connection between answers, so each following round starts with a dead one on the
    // client's side. Three requests on three connections show that each round opened a new one and
    // that no request reached the peer twice.
    peer.close_kept_connections();
  }
  EXPECT_EQ(peer.requests().size(), 3u);
  EXPECT_EQ(peer.connections(), 3u);
}

}  // namespace
}  // namespace parlune::net
