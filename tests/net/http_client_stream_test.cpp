/*
 * Runs the streaming side of HttpClient against an HttpPeer in the same process: body pieces
 * handed to callbacks, early stops, the body cap, deadlines, and an exchange the reader drives
 * itself. The test thread is inside client.stream for the whole transfer, so where the peer must
 * wait for the client, the piece callback fetches the peer's feed and pushes the next piece from
 * there. The last test uses open, advance and finish instead, so the reader decides when to go on.
 * A stop asked for by the handler still yields the head as a success, while a passed cap or
 * deadline yields an HttpErrorKind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "net/http_client.h"
#include "support/http_peer.h"

namespace parlune::net {
namespace {

using test::HttpPeer;
using test::PeerRequest;
using test::sse_event;

TEST(HttpClientStream, BodyArrivesPieceByPiece) {
  HttpPeer peer;
  peer.get("/events", [&](const PeerRequest&, httplib::Response& response) {
    // The route sends one piece and leaves the feed open; the body callback below pushes the rest.
    peer.stream(response, "text/event-stream")->push(sse_event("one"));
  });
  HttpClient client;
  std::shared_ptr<test::ChunkFeed> feed;
  std::optional<ResponseHead> seen_head;
  std::string body;
  // Each piece is sent only once the one before it has reached the client.
  StreamHandler handler{[&](const ResponseHead& head) {
                          seen_head = head;
                          return true;
                        },
                        [&](std::string_view piece) {
                          // The feed is fetched on the first piece, because by then the route has
                          // surely created it. Later pieces reuse the pointer.
                          if (!feed) feed = peer.wait_for_feed();
                          body.append(piece);
                          // Comparing the whole body so far makes this a two-step sequence: "one"
                          // alone triggers the push of "two", and only when "two" has come back
                          // through this callback is the feed finished. A client that held the
                          // first piece back until the body ended would never get here, as nothing
                          // else ends the feed.
                          if (body == sse_event("one")) feed->push(sse_event("two", "delta"));
                          if (body == sse_event("one") + sse_event("two", "delta")) feed->finish();
                          return true;
                        }};

  auto head = client.stream(Request{.url = peer.url("/events")}, handler);

  ASSERT_TRUE(head) << head.error().message;
  EXPECT_EQ(head->status, 200);
  // The optional tells a head callback that never ran from one that ran with an empty head.
  ASSERT_TRUE(seen_head);
  EXPECT_EQ(seen_head->headers.get("content-type"), "text/event-stream");
  // The expected bytes are spelled out rather than built with sse_event, so this line also pins
  // the event format the comparisons above rely on.
  EXPECT_EQ(body, "data: one\n\nevent: delta\ndata: two\n\n");
}

TEST(HttpClientStream, HandlerCanEndTheTransfer) {
  HttpPeer peer;
  peer.get("/endless", [&](const PeerRequest&, httplib::Response& response) {
    // The feed is never finished, so the calls below can return a success only because the handler
    // ended the transfer.
    peer.stream(response, "text/plain")->push("first");
  });
  HttpClient client;
  std::string body;

  // A null head callback is allowed and means the head is not offered for a decision. Returning
  // false from the body callback ends the transfer, yet the result is still the head, not an
  // error.
  auto stopped_in_body = client.stream(Request{.url = peer.url("/endless")}, {nullptr, [&](std::string_view piece) {
                                                                                body.append(piece);
                                                                                return false;
                                                                              }});
  ASSERT_TRUE(stopped_in_body) << stopped_in_body.error().message;
  EXPECT_EQ(stopped_in_body->status, 200);
  EXPECT_EQ(body, "first");

  bool body_seen = false;
  // The head callback returns false for status 200, which stops the transfer before any body is
  // delivered. The body callback assigns and returns true in one expression, so a stray piece
  // would be recorded without ending the stream.
  auto stopped_at_head =
      client.stream(Request{.url = peer.url("/endless")}, {[](const ResponseHead& head) { return head.status != 200; },
                                                           [&](std::string_view) { return body_seen = true; }});
  ASSERT_TRUE(stopped_at_head) << stopped_at_head.error().message;
  EXPECT_FALSE(body_seen);
}

// The cap is inclusive: 1000 bytes pass and 1001 fail. Both sides are tried with a body of
// announced length and with a chunked one, since a chunked body gives no total in advance and has
// to be counted as it arrives.
TEST(HttpClientStream, BodyCapStopsReadingAtOneBytePastTheLimit) {
  constexpr std::size_t kCap = 1000;
  HttpPeer peer;
  peer.get("/exact", [](const PeerRequest&, httplib::Response& response) {
    response.set_content(std::string(kCap, 'a'), "text/plain");
  });
  peer.get("/announced", [](const PeerRequest&, httplib::Response& response) {
    response.set_content(std::string(kCap + 1, 'a'), "text/plain");
  });
  peer.get("/chunked-exact", [&](const PeerRequest&, httplib::Response& response) {
    auto feed = peer.stream(response, "text/plain");
    // 600 and then 400 bytes: neither chunk is near the cap alone, but together they meet it
    // exactly, so the count must run across chunks.
    feed->push(std::string(600, 'a'));
    feed->push(std::string(kCap - 600, 'a'));
    feed->finish();
  });
  // A peer that sends a thousand times too much, as fast as it can.
  peer.get("/flood", [](const PeerRequest&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      static const std::string block(600, 'a');
      // Blocks of 600 bytes go out until the offset reaches 1,000,000, so a client that failed to
      // stop would still see the body end instead of hanging the test.
      if (offset >= 1000 * kCap) {
        sink.done();
        return true;
      }
      // The result of the write is passed back, so the provider reports failure once the client
      // has gone.
      return sink.write(block.data(), block.size());
    });
  });
  HttpClient client;

  struct Case {
    const char* path;
    bool fits;
  };
  for (auto [path, fits] :
       {Case{"/exact", true}, Case{"/announced", false}, Case{"/chunked-exact", true}, Case{"/flood", false}}) {
    SCOPED_TRACE(path);
    std::size_t delivered = 0;
    auto head =
        client.stream(Request{.url = peer.url(path), .max_body_bytes = kCap}, {nullptr, [&](std::string_view piece) {
                                                                                 delivered += piece.size();
                                                                                 return true;
                                                                               }});
    // Holds for the failing cases too: bytes beyond the cap must never reach the handler, even
    // when the transfer ends in TooLarge.
    EXPECT_LE(delivered, kCap);
    if (fits) {
      ASSERT_TRUE(head) << head.error().message;
      EXPECT_EQ(delivered, kCap);
    } else {
      ASSERT_FALSE(head);
      EXPECT_EQ(head.error().kind, HttpErrorKind::TooLarge);
    }
  }

  // send collects the body itself but has to keep the same cap, and its message names the limit in
  // bytes.
  auto whole = client.send(Request{.url = peer.url("/flood"), .max_body_bytes = kCap});
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().kind, HttpErrorKind::TooLarge);
  EXPECT_EQ(whole.error().message, "response body exceeds 1000 bytes");
}

// The head must reach the callback as soon as it is complete, without waiting for a body piece or
// for the cap check. Both cases end in an error, yet the callback has already seen status 200.
TEST(HttpClientStream, TheHeadArrivesAsItsBlockEnds) {
  HttpPeer peer;
  // A head, then silence; a head announcing a body over the cap.
  peer.get("/silent", [&](const PeerRequest&, httplib::Response& response) { peer.stream(response, "text/plain"); });
  peer.get("/announced", [](const PeerRequest&, httplib::Response& response) {
    // One byte over the cap of 1000 set below, so the announced length alone is enough to refuse
    // the body.
    response.set_content(std::string(1001, 'a'), "text/plain");
  });
  HttpClient client;
  struct Case {
    const char* path;
    HttpErrorKind failure;
  };
  for (auto [path, failure] :
       {Case{"/silent", HttpErrorKind::TotalTimeout}, Case{"/announced", HttpErrorKind::TooLarge}}) {
    SCOPED_TRACE(path);
    Request request{.url = peer.url(path), .max_body_bytes = 1000};
    // The silent case lasts this long, as nothing but the total timeout ends it.
    request.timeouts.total = std::chrono::milliseconds(500);
    std::optional<int> status;
    bool body_seen = false;
    auto head = client.stream(request, {[&](const ResponseHead& seen) {
                                          status = seen.status;
                                          return true;
                                        },
                                        [&](std::string_view) { return body_seen = true; }});
    ASSERT_FALSE(head);
    EXPECT_EQ(head.error().kind, failure);
    // An unset optional compares unequal to 200, so this also fails if the head callback never
    // ran.
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(body_seen);
  }
}

TEST(HttpClientStream, ArrivalDeadlineHoldsUntilTheHandlerMarksTheArrival) {
  HttpPeer peer;
  peer.get("/slow", [&](const PeerRequest&, httplib::Response& response) {
    peer.stream(response, "text/event-stream")->push(sse_event("one"));
  });
  HttpClient client;
  // The second piece is sent only once the deadline has passed, and the stream
  // stays open: the first piece came in time either way, so only the mark decides.
  for (bool marks_arrival : {true, false}) {
    SCOPED_TRACE(marks_arrival);
    // Long enough for the first piece on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    ArrivalDeadline first_text(deadline);
    Request request{.url = peer.url("/slow")};
    // The request holds a plain pointer, so first_text has to outlive the call to stream.
    request.arrival = &first_text;
    std::string body;
    auto head = client.stream(request, {nullptr, [&](std::string_view piece) {
                                          body.append(piece);
                                          // Reached with the second piece. A marked run returns
                                          // false and ends in success; an unmarked run returns
                                          // true, so a success there cannot come from the handler
                                          // stopping.
                                          if (body != sse_event("one")) return !marks_arrival;  // done once marked
                                          if (marks_arrival) first_text.arrived();
                                          // Sleeping inside the callback keeps the client from
                                          // reading on until 20 ms past the deadline. The mark, if
                                          // set, was made before the sleep and so in time.
                                          std::this_thread::sleep_until(deadline + std::chrono::milliseconds(20));
                                          peer.wait_for_feed()->push(sse_event("two"));
                                          return true;
                                        }});
    if (marks_arrival) {
      ASSERT_TRUE(head) << head.error().message;
      EXPECT_EQ(body, sse_event("one") + sse_event("two"));
    } else {
      ASSERT_FALSE(head);
      EXPECT_EQ(head.error().kind, HttpErrorKind::ArrivalTimeout);
      EXPECT_TRUE(head.error().is_timeout());
    }
  }
}

// A reader that waits for one piece at a time gets each piece of a burst on its
// own: the pieces behind it are held back, not read, until it asks again. Every
// piece still comes, in order, and the connection stays for the next exchange,
// also when the reader stops with pieces held back.
TEST(HttpClientStream, AReaderWaitingForAPieceGetsItBeforeTheRestIsRead) {
  const std::vector<std::string> burst = {sse_event("one"), sse_event("two"), sse_event("three"), sse_event("four")};
  for (auto scheme : {HttpPeer::Scheme::Http, HttpPeer::Scheme::Https}) {
    HttpPeer peer(scheme);
    peer.post("/events", [&](const PeerRequest&, httplib::Response& response) {
      auto feed = peer.stream(response, "text/event-stream");
      for (const auto& piece : burst) feed->push(piece);
      feed->finish();
    });
    // Created once per scheme, outside the loop over the three exchanges, so that they can share
    // one connection.
    const HttpClient client({.trusted_ca_pem = scheme == HttpPeer::Scheme::Https ? peer.certificate_pem() : ""});
    // The full read after the stopped one shows that stopping early leaves the connection fit for
    // use.
    for (bool reads_all : {true, false, true}) {
      SCOPED_TRACE(std::string(scheme == HttpPeer::Scheme::Https ? "https" : "http") +
                   (reads_all ? ", reads all" : ", stops after the first"));
      std::vector<std::string> taken;
      std::size_t waiting = 0;  // pieces given since the reader last took one
      StreamHandler handler{nullptr, [&](std::string_view piece) {
                              taken.emplace_back(piece);
                              ++waiting;
                              return true;
                            }};
      // The condition advance waits for. It reads the counter by reference, so it turns true as
      // soon as the handler has taken a piece.
      const std::function<bool()> a_piece = [&] { return waiting > 0; };
      const Request request{.method = Method::Post, .url = peer.url("/events"), .body = std::string("{}")};
      auto exchange = client.open(request, handler);
      ASSERT_TRUE(exchange) << exchange.error().message;
      while (exchange->advance(a_piece)) {
        // At most one, not exactly one, because advance may also return without a new piece. A
        // count of two would mean that a held-back piece was delivered unasked.
        EXPECT_LE(waiting, 1u);
        // Must be cleared before the next advance, or the condition would already hold.
        waiting = 0;
        // After the stop the loop still runs until advance returns false; only then is finish
        // called for the head.
        if (!reads_all && !taken.empty()) exchange->stop();
      }
      auto head = exchange->finish();
      ASSERT_TRUE(head) << head.error().message;
      EXPECT_EQ(head->status, 200);
      std::string body;
      for (const auto& piece : taken) body += piece;
      if (reads_all) {
        EXPECT_EQ(body, burst[0] + burst[1] + burst[2] + burst[3]);
      } else {
        // Only the start is fixed for a stopped reader; how much follows the first piece is left
        // open.
        EXPECT_TRUE(body.starts_with(burst[0])) << body;
      }
    }
    // Three exchanges over a single connection, counted per scheme because the peer is created
    // anew for each.
    EXPECT_EQ(peer.requests().size(), 3u);
    EXPECT_EQ(peer.connections(), 1u);
  }
}

}  // namespace
}  // namespace parlune::net
