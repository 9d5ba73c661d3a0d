/*
 * Runs the fake AI server as a separate program and talks to it over HTTP. Answers are queued for
 * a path through /__fake/answer, used up one by one by requests to that path, and the requests can
 * be read back through /__fake/requests. Each test starts its own process, so queues and records
 * are not shared between them.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"

namespace parlune::test {
namespace {

struct RunningFake {
  ChildProcess process{{PARLUNE_FAKE_AI_BINARY}, true};
  int port = 0;

  RunningFake() {
    const auto line = process.read_line();
    const std::string prefix = "listening http://127.0.0.1:";
    if (line && line->starts_with(prefix)) port = std::stoi(line->substr(prefix.size()));
  }
  httplib::Client client() const { return httplib::Client("127.0.0.1", port); }
};

TEST(FakeAiProgram, ServesQueuedAnswersInOrderAndRecordsRequests) {
  RunningFake fake;
  ASSERT_NE(fake.port, 0);
  auto client = fake.client();

  // Sets every part of an answer but its ending. The two pieces must reach the reader joined into
  // one body.
  const nlohmann::json first = {{"status", 429},
                                {"headers", {{"Retry-After", "3"}}},
                                {"contentType", "text/event-stream"},
                                {"pieces", {"data: a\n\n", "data: b\n\n"}}};
  ASSERT_EQ(client.Post("/__fake/answer?path=/v1/responses", first.dump(), "application/json")->status, 204);
  ASSERT_EQ(client.Post("/__fake/answer?path=/v1/responses", R"({"pieces":["{}"],"end":"finish"})", "application/json")
                ->status,
            204);

  auto answered = client.Post("/v1/responses", {{"Authorization", "Bearer sk-test"}}, R"({"q":1})", "application/json");
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 429);
  EXPECT_EQ(answered->get_header_value("Retry-After"), "3");
  EXPECT_EQ(answered->get_header_value("Content-Type"), "text/event-stream");
  EXPECT_EQ(answered->body, "data: a\n\ndata: b\n\n");
  // The second queued answer names no status or type, only a piece and its ending.
  EXPECT_EQ(client.Post("/v1/responses", "{}", "application/json")->body, "{}");
  EXPECT_EQ(client.Post("/v1/responses", "{}", "application/json")->status, 500);  // nothing left queued

  // Unqueued model lists answer, so that a key check passes.
  EXPECT_EQ(client.Get("/v1/models")->status, 200);
  EXPECT_EQ(client.Get("/openai/v1/models")->status, 200);

  // The count includes the request that got a 500: it was recorded although no answer was queued
  // for it. The model lists are left out because the query names one path.
  const auto recorded = nlohmann::json::parse(client.Get("/__fake/requests?path=/v1/responses")->body);
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0]["method"], "POST");
  EXPECT_EQ(recorded[0]["path"], "/v1/responses");
  EXPECT_EQ(recorded[0]["body"], R"({"q":1})");
  EXPECT_EQ(recorded[0]["headers"]["Authorization"], "Bearer sk-test");
}

TEST(FakeAiProgram, DroppedAndHeldAnswersEndAsScripted) {
  RunningFake fake;
  ASSERT_NE(fake.port, 0);
  auto client = fake.client();
  // Both answers are queued before any request, so the first request meets the dropped stream and
  // the second the held one.
  client.Post("/__fake/answer?path=/v1/chat/completions", R"({"pieces":["data: x\n\n"],"end":"drop"})",
              "application/json");
  client.Post("/__fake/answer?path=/v1/chat/completions", R"({"pieces":["data: y\n\n"],"end":"hold"})",
              "application/json");

  // A chunked body cut before its last chunk is an error to the reader.
  EXPECT_FALSE(client.Post("/v1/chat/completions", "{}", "application/json"));

  std::string received;
  httplib::Client held("127.0.0.1", fake.port);
  httplib::Request request;
  request.method = "POST";
  request.path = "/v1/chat/completions";
  request.body = "{}";
  request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    received.append(data, length);
    // "data: y", with its two line breaks, is exactly 9 bytes. Returning false makes the client
    // give up the read, so the outcome of the send is an error by design and is not checked.
    return received.size() < 9;  // the held stream never ends: stop reading once its piece is in
  };
  held.send(request);
  EXPECT_EQ(received, "data: y\n\n");
}

TEST(FakeAiProgram, RefusesMalformedScriptsAndArguments) {
  RunningFake fake;
  ASSERT_NE(fake.port, 0);
  auto client = fake.client();
  // Each body breaks one rule: not an object, a status that is text, an unknown ending, a piece or
  // a header value that is not text, an unknown key, and no JSON at all.
  for (const std::string_view body : {R"([])", R"({"status":"200"})", R"({"end":"later"})", R"({"pieces":[1]})",
                                      R"({"headers":{"A":1}})", R"({"extra":true})", "not json"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(client.Post("/__fake/answer?path=/v1/responses", std::string(body), "application/json")->status, 400);
  }
  // An empty script is refused here because the query names no path to queue it for.
  EXPECT_EQ(client.Post("/__fake/answer", "{}", "application/json")->status, 400);

  // Bad arguments are a usage error.
  for (const auto& arguments : {std::vector<std::string>{"--port", "0"},
                                {"--port", "65536"},
                                {"--port", "12ab"},
                                {"--port", ""},
                                {"--port"},
                                {"--host", "1"}}) {
    std::vector<std::string> argv{PARLUNE_FAKE_AI_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess refused(argv);
    EXPECT_EQ(refused.exit_code(), 2) << arguments.size();
  }
}

}  // namespace
}  // namespace parlune::test
