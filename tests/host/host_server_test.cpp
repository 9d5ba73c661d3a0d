// The host's HTTP mapping of answers and streaming channels, served in-process
// with test handlers of its own.
#include "host_server.h"

#include <gtest/gtest.h>

#include <thread>

#include "event_reader.h"
#include "lib/app_error.h"

namespace parlune::host {
namespace {

using nlohmann::json;

class HostServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commands_->add(
        "practice_record",
        [](std::string language, lib::PageChannel meter) -> Result<std::string, lib::AppError> {
          meter.send(0.5);
          meter.send(-1);
          return language;
        },
        lib::arg<std::string>("language"), lib::channel("meter"));
    commands_->add(
        "session_export_md",
        [](std::string) -> Result<lib::BinaryResult, lib::AppError> {
          return lib::BinaryResult{{'#', 0x00, 0xFF}};
        },
        lib::arg<std::string>("sessionId"));
    const auto port = server_.bind(0);
    ASSERT_TRUE(port.has_value()) << port.error();
    port_ = *port;
    serving_ = std::thread([this] { server_.serve(); });
  }
  void TearDown() override {
    server_.stop();
    serving_.join();
  }

  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    headers.emplace("Authorization", "Bearer " + token_);
    return client.Post(path.c_str(), headers, body, "application/json");
  }

  std::string token_ = random_token().value();
  std::shared_ptr<HostApp> app_ = std::make_shared<HostApp>(std::filesystem::temp_directory_path());
  std::shared_ptr<lib::CommandRegistry> commands_ = std::make_shared<lib::CommandRegistry>();
  HostServer server_{app_, commands_, token_};
  int port_ = 0;
  std::thread serving_;
};

TEST_F(HostServerTest, ChannelMessagesGoOutAsIndexedEventsEndingWithTheEndMark) {
  EventReader events(port_, token_);
  ASSERT_TRUE(events.connected());
  auto answer = post("/invoke/practice_record", R"({"language": "id", "meter": {"__channel": "7"}})",
                     {{"X-Parlune-Window", "practice"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"("id")");
  for (const char* expected : {R"({"event":"channel:7","payload":{"index":0,"message":0.5}})",
                               R"({"event":"channel:7","payload":{"index":1,"message":-1}})",
                               R"({"event":"channel:7","payload":{"index":2,"end":true}})"}) {
    EXPECT_EQ(events.next(), json::parse(expected));
  }
}

TEST_F(HostServerTest, MapsEachKindOfAnswerToItsStatus) {
  const struct {
    std::string path;
    std::string body;
    httplib::Headers headers;
    int status;
    std::string answer;
  } cases[] = {
      {"/invoke/session_export_md", R"({"sessionId": "s"})", {}, 200, std::string("#\0\xFF", 3)},
      {"/invoke/practice_record", R"({"language": "id", "meter": {"__channel": 7}})", {}, 400,
       "invalid args `meter` for command `practice_record`: expected a channel reference"},
      {"/invoke/practice_record", R"({"language": "id", "meter": {"__channel": "7", "x": 1}})", {}, 400,
       "invalid args `meter` for command `practice_record`: expected a channel reference"},
      {"/invoke/session_export_md", "{", {}, 400, "request body is not valid JSON"},
      {"/invoke/session_export_md", R"({"sessionId": "s"})", {{"X-Parlune-Window", "Settings"}}, 400,
       "unknown window label"},
      {"/invoke/session_export", "{}", {}, 404, "command session_export not found"},
      {"/test/emit", R"({"payload": 1})", {}, 400, R"(expected {"event": name, "payload": value})"},
  };
  for (const auto& c : cases) {
    auto answer = post(c.path, c.body, c.headers);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path << ' ' << c.body;
    EXPECT_EQ(answer->body, c.answer) << c.path << ' ' << c.body;
  }
}

}  // namespace
}  // namespace parlune::host
