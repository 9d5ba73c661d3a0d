/*
 * Pins down which requests check_request refuses before anything is sent: bad header fields, URLs
 * that are not absolute http or https, and form parts that cannot be sent faithfully. Most tests
 * call check_request directly, with no network involved. The last one goes through
 * HttpClient::send to show that the client applies the same check and that a refused request never
 * reaches the peer.
 */
#include "net/request_check.h"

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/http_peer.h"

namespace parlune::net {
namespace {

TEST(RequestCheck, RefusesHeadersThatCouldSplitOrAddFields) {
  struct Case {
    std::string name;
    std::string value;
  };
  // Values are refused for CR, LF, a zero byte, DEL and non-ASCII bytes; names for being empty or
  // holding a space, a colon or a line break. In the sixth value the c is written as \x63 because
  // a plain c would be read as part of the hex escape before it.
  const std::vector<Case> cases{
      {"X-Key", "secret\r\nX-Injected: 1"},
      {"X-Key", "secret\nX-Injected: 1"},
      {"X-Key", "secret\r"},
      {"X-Key", std::string("secret\0tail", 11)},
      {"X-Key", "secret\x7f"},
      {"X-Key", "s\xc3\xa9\x63ret"},
      {"", "secret"},
      {"X Key", "secret"},
      {"X-Key:", "secret"},
      {"X-Key\r\nX-Injected", "secret"},
  };
  for (const auto& [name, value] : cases) {
    Request request{.url = "https://api.example.com/v1", .headers = {{name, value}}};
    auto checked = check_request(request);
    ASSERT_FALSE(checked) << name;
    EXPECT_EQ(checked.error().kind, HttpErrorKind::InvalidRequest);
    // Header values may be credentials, so the message must not repeat them, nor text smuggled in
    // through a name.
    EXPECT_EQ(checked.error().message.find("secret"), std::string::npos) << checked.error().message;
    EXPECT_EQ(checked.error().message.find("Injected"), std::string::npos) << checked.error().message;
  }
}

TEST(RequestCheck, TakesOnlyAbsoluteHttpOrHttpsUrls) {
  // The scheme is matched without regard to case, and a port or query is fine.
  for (const char* url :
       {"https://api.example.com/v1/chat?stream=true", "http://127.0.0.1:8080/", "HTTPS://API.EXAMPLE.COM/"}) {
    EXPECT_TRUE(check_request(Request{.url = url})) << url;
  }
  // The explicit length 25 keeps the zero byte and the text after it in the URL: 20 + 1 + 4. The
  // final entry has a scheme but no host.
  for (const std::string& url :
       std::vector<std::string>{"", "api.example.com/v1", "/v1/models", "ftp://example.com/file", "file:///etc/passwd",
                                "https://exa mple.com/", "https://example.com/a\r\nX-Injected: 1",
                                std::string("https://example.com/\0evil", 25), "https://"}) {
    auto checked = check_request(Request{.url = url});
    ASSERT_FALSE(checked) << url;
    EXPECT_EQ(checked.error().kind, HttpErrorKind::InvalidRequest);
  }
}

TEST(RequestCheck, RefusesFormPartsThatCouldNotGoOutAsGiven) {
  const std::string nul("a\0b", 3);
  for (const auto& form :
       {MultipartForm().file("file", "a.wav", "audio/wav\r\nX-Injected: 1", "RIFF"),
        MultipartForm().text("model", "m").text(nul, "x"), MultipartForm().file("file", nul, "audio/wav", "RIFF")}) {
    auto checked =
        check_request(Request{.method = Method::Post, .url = "https://api.example.com/upload", .body = form});
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind, HttpErrorKind::InvalidRequest);
  }
  // Quotes and line breaks in a field name, a non-ASCII filename and an empty content type are
  // accepted, unlike a zero byte in a name or a line break in a content type.
  auto fine = MultipartForm().text("a\"b\r\nc", "x").file("file", "r\xc3\xa9sum\xc3\xa9.pdf", "", "%PDF");
  EXPECT_TRUE(check_request(Request{.method = Method::Post, .url = "https://api.example.com/upload", .body = fine}));
}

TEST(RequestCheck, ClientSendsNothingForARefusedRequest) {
  test::HttpPeer peer;
  HttpClient client;

  auto response = client.send(Request{.url = peer.url("/v1"), .headers = {{"Authorization", "Bearer k\r\nX: 1"}}});

  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::InvalidRequest);
  // The message names the header but leaves out its value.
  EXPECT_EQ(response.error().message, "invalid value in header Authorization");
  EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace parlune::net
