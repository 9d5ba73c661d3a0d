/*
 * Checks whole request and response exchanges of HttpClient against an HttpPeer: headers, raw and
 * multipart bodies, connection reuse, use from several threads and certificate checking. The
 * pattern is to register a route, send a request, check the response, and often then look at what
 * the peer recorded in requests(). Those records show what really arrived, which the response
 * alone cannot. The peer keeps them across requests, so a test that sends several picks its entry
 * by position.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/http_peer.h"

namespace parlune::net {
namespace {

using test::HttpPeer;
using test::PeerRequest;

TEST(HttpClient, GetCarriesHeadersBothWays) {
  HttpPeer peer;
  peer.get("/hello", [](const PeerRequest&, httplib::Response& response) {
    response.status = 201;
    response.set_header("X-Reply", "pong");
    response.set_content("hi", "text/plain");
  });
  HttpClient client;

  auto response = client.send(Request{
      .url = peer.url("/hello"),
      .headers = {{"Authorization", "Bearer k-123"}, {"X-Trace", "a b\tc"}},
  });

  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 201);
  // Asked for in another letter case than it was sent in, because header names match without
  // regard to case.
  EXPECT_EQ(response->headers.get("x-REPLY"), "pong");
  EXPECT_EQ(response->headers.get("Content-Type"), "text/plain");
  // An absent header gives an empty result, distinct from a header with an empty value.
  EXPECT_FALSE(response->headers.get("X-Absent"));
  EXPECT_EQ(response->body, "hi");
  auto received = peer.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].header("authorization"), "Bearer k-123");
  EXPECT_EQ(received[0].header("X-Trace"), "a b\tc");
}

TEST(HttpClient, PostSendsBodyBytesExactly) {
  HttpPeer peer;
  peer.post("/upload", [](const PeerRequest& request, httplib::Response& response) {
    response.set_content(std::to_string(request.body.size()), "text/plain");
  });
  HttpClient client;
  // The length is given because the data starts with a zero byte; without it the string would be
  // empty. It counts 5 control or high bytes plus the 7 characters of the JSON text.
  const std::string binary("\0\x01\xff\r\n{\"a\":1}", 12);

  // An empty body, one with zero and non-text bytes, and one of 3 << 20 = 3,145,728 bytes. The
  // route answers with the size it got, so the replies are "0", "12" and "3145728".
  for (const std::string& body : {std::string(), binary, std::string(3 << 20, 'z')}) {
    auto response = client.send(Request{
        .method = Method::Post,
        .url = peer.url("/upload"),
        .headers = {{"Content-Type", "application/octet-stream"}},
        .body = body,
    });
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->body, std::to_string(body.size()));
    // The newest record, as the peer still holds those of the earlier rounds.
    auto received = peer.requests().back();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(received.body, body);
  }
}

TEST(HttpClient, MultipartPartsArriveInOrder) {
  HttpPeer peer;
  peer.post("/transcribe", [](const PeerRequest&, httplib::Response& response) { response.status = 204; });
  HttpClient client;
  // Four zero bytes in the middle, 12 bytes in total, so a part cut at the first zero would come
  // out as "RIFF".
  const std::string wav("RIFF\0\0\0\0WAVE", 12);

  auto response = client.send(Request{
      .method = Method::Post,
      .url = peer.url("/transcribe"),
      .body = MultipartForm()
                  .text("model", "whisper-1")
                  .file("file", "segment.wav", "audio/wav", wav)
                  .text("language", "id")
                  .text("empty", ""),
  });

  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 204);
  auto parts = peer.requests().at(0).parts;
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, "model");
  EXPECT_EQ(parts[0].content, "whisper-1");
  // A text part carries no filename, which is what sets it apart from the file part after it.
  EXPECT_EQ(parts[0].filename, "");
  EXPECT_EQ(parts[1].name, "file");
  EXPECT_EQ(parts[1].filename, "segment.wav");
  EXPECT_EQ(parts[1].content_type, "audio/wav");
  EXPECT_EQ(parts[1].content, wav);
  EXPECT_EQ(parts[2].name, "language");
  EXPECT_EQ(parts[2].content, "id");
  // A field with an empty value is still sent as a part of its own.
  EXPECT_EQ(parts[3].name, "empty");
  EXPECT_EQ(parts[3].content, "");
}

TEST(HttpClient, ReusesTheConnectionForTheNextRequest) {
  HttpPeer peer;
  peer.get("/ping", [](const PeerRequest&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  HttpClient client;

  ASSERT_TRUE(client.send(Request{.url = peer.url("/ping")}));
  ASSERT_TRUE(client.send(Request{.url = peer.url("/ping")}));

  auto received = peer.requests();
  ASSERT_EQ(received.size(), 2u);
  // The same client port on both requests means they came over the same connection.
  EXPECT_EQ(received[0].remote_port, received[1].remote_port);
}

TEST(HttpClient, ServesManyThreadsAtOnce) {
  HttpPeer peer;
  peer.get("/echo/(\\d+)", [](const PeerRequest& request, httplib::Response& response) {
    // Echoing the path lets each thread notice a response that belongs to another thread's
    // request.
    response.set_content(request.path, "text/plain");
  });
  HttpClient client;
  constexpr int kThreads = 8;
  constexpr int kRequests = 25;
  // One slot per thread, so the counters need no lock.
  std::vector<int> failures(kThreads, 0);

  {
    // The inner scope matters: leaving it joins the jthreads, so failures is read only after the
    // last write.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRequests; ++i) {
          // Numbers do not repeat across threads: thread 3, request 4 asks for 3 * 25 + 4 = 79,
          // and the range is 0 to 199.
          std::string path = "/echo/" + std::to_string(t * kRequests + i);
          auto response = client.send(Request{.url = peer.url(path)});
          if (!response || response->body != path) ++failures[t];
        }
      });
    }
  }

  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  EXPECT_EQ(peer.requests().size(), static_cast<std::size_t>(kThreads * kRequests));
}

TEST(HttpClient, TrustsOnlyAVerifiedServerCertificate) {
  HttpPeer peer(HttpPeer::Scheme::Https);
  peer.get("/secure",
           [](const PeerRequest&, httplib::Response& response) { response.set_content("ok", "text/plain"); });

  // A default client does not know the peer's certificate, so the exchange fails as a Connect
  // error before any response. The same request succeeds below once that certificate is given as
  // trusted.
  auto unverified = HttpClient().send(Request{.url = peer.url("/secure")});
  ASSERT_FALSE(unverified);
  EXPECT_EQ(unverified.error().kind, HttpErrorKind::Connect);

  auto verified = HttpClient({.trusted_ca_pem = peer.certificate_pem()}).send(Request{.url = peer.url("/secure")});
  ASSERT_TRUE(verified) << verified.error().message;
  EXPECT_EQ(verified->body, "ok");
}

}  // namespace
}  // namespace parlune::net
