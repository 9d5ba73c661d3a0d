/*
 * Checks what HttpClient does with redirect answers. Without options a redirect is handed back as
 * an ordinary response; with max_redirects set, the client follows it up to that many hops and
 * reports a Redirect error beyond them or when the target is plain http. The peers' request lists
 * show which addresses were really contacted.
 */
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/http_peer.h"

namespace parlune::net {
namespace {

using test::HttpPeer;
using test::PeerRequest;

TEST(HttpClientRedirect, RedirectComesBackUnfollowedByDefault) {
  HttpPeer peer;
  peer.get("/old", [](const PeerRequest&, httplib::Response& response) { response.set_redirect("/new", 301); });
  HttpClient client;

  auto response = client.send(Request{.url = peer.url("/old")});

  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 301);
  EXPECT_EQ(response->headers.get("Location"), "/new");
  auto received = peer.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, "/old");
}

TEST(HttpClientRedirect, FollowsHttpsRedirectsUpToTheHopLimit) {
  HttpPeer peer(HttpPeer::Scheme::Https);
  // The number in the path is the count of redirects still to come. substr(5) cuts off the five
  // characters of "/hop/", so "/hop/3" gives 3 and leads on to "/hop/2".
  peer.get("/hop/(\\d+)", [](const PeerRequest& request, httplib::Response& response) {
    int left = std::stoi(request.path.substr(5));
    if (left == 0) {
      response.set_content("arrived", "text/plain");
    } else {
      response.set_redirect("/hop/" + std::to_string(left - 1), 302);
    }
  });
  HttpClient client({.max_redirects = 3, .trusted_ca_pem = peer.certificate_pem()});

  // Three redirects, 3 to 2 to 1 to 0, use up the limit exactly. Starting at 4 would need a
  // fourth, so that request fails instead of returning the last 302.
  auto within = client.send(Request{.url = peer.url("/hop/3")});
  ASSERT_TRUE(within) << within.error().message;
  EXPECT_EQ(within->status, 200);
  EXPECT_EQ(within->body, "arrived");
  // The headers must be those of the final answer alone, with nothing left over from the hops
  // before it.
  EXPECT_EQ(within->headers.get("Location"), std::nullopt);

  auto beyond = client.send(Request{.url = peer.url("/hop/4")});
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().kind, HttpErrorKind::Redirect);
}

TEST(HttpClientRedirect, RefusesToFollowARedirectToHttp) {
  // Declared before the secure peer, whose handler refers to it, so it is destroyed after that
  // peer.
  HttpPeer plain;
  plain.get("/target",
            [](const PeerRequest&, httplib::Response& response) { response.set_content("x", "text/plain"); });
  HttpPeer secure(HttpPeer::Scheme::Https);
  secure.get("/go", [&](const PeerRequest&, httplib::Response& response) {
    response.set_redirect(plain.url("/target"), 302);
  });
  HttpClient client({.max_redirects = 3, .trusted_ca_pem = secure.certificate_pem()});

  auto response = client.send(Request{.url = secure.url("/go")});

  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Redirect);
  // The refusal has to come before any contact: an error after the plain request was sent would
  // already have exposed it unencrypted.
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace parlune::net
