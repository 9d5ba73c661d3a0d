// The AI paths a new user meets before storing a key, through the real
// parlune_test_host: each refuses as NoApiKey naming the provider, and the
// loopback AI peer they would reach records that no request came.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>

#include "backend_plan.h"
#include "event_reader.h"
#include "host_process.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"
#include "support/speech.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// Both services' origins point at a loopback peer that refuses and counts every
// request, for the host started next; later hosts see no such origin.
struct RefusingPeer {
  test::FakeAiServer ai;
  std::atomic<int> requests = 0;

  RefusingPeer() {
    ai.otherwise([this](const test::PeerRequest&, httplib::Response& response) {
      ++requests;
      response.status = 401;
    });
    setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
    setenv("PARLUNE_TEST_GROQ_ORIGIN", ai.groq_origin().c_str(), 1);
  }
};

struct OriginsCleared {
  OriginsCleared() {
    unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
    unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
  }
};

class TestHostNoKey : public ::testing::Test {
 protected:
  RefusingPeer peer;
  HostProcess host;
  OriginsCleared cleared;
  std::atomic<int>& requests = peer.requests;
};

TEST_F(TestHostNoKey, EveryAiPathRefusesAsNoApiKeyWithoutARequest) {
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  auto invoke = [&](const std::string& name, const json& body) {
    const std::string window = name.starts_with("practice_") ? "practice" : "settings";
    auto response = client.Post("/invoke/" + name, {{"X-Parlune-Window", window}}, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, response->body} : std::pair{0, std::string()};
  };

  const auto profile = backend_profile();
  ASSERT_EQ(invoke("profile_save", {{"profile", records::to_value(profile)}}).first, 200);
  ASSERT_EQ(invoke("interview_save", {{"plan", records::to_value(backend_plan())}}).first, 200);

  const json turns = json::array({{{"question", "Tell me about Go."}, {"answer", "I built services."}}});
  const struct {
    const char* command;
    json args;
  } paths[] = {
      {"profile_questions", {{"profile", records::to_value(profile)}, {"language", "en-US"}}},
      {"job_analysis_start", {{"request", backend_analysis_request()}}},
      {"practice_follow_up", {{"language", "en"}, {"focus", "Go"}, {"turns", turns}, {"planned", json::array()}}},
      {"practice_feedback", {{"turns", turns}, {"language", "en"}}},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.command);
    const auto [status, body] = invoke(path.command, path.args);
    ASSERT_EQ(status, 422) << body;
    const auto error = json::parse(body);
    EXPECT_EQ(error["code"], "NoApiKey") << body;
    EXPECT_FALSE(error.value("details", std::string()).empty()) << "the refusal names the provider: " << body;
  }
  EXPECT_EQ(requests.load(), 0) << "a request went out without a key";
  EXPECT_EQ(host.stop(), 0) << host.output();
}

// The practice room's recording: the user speaks a whole answer, finishes it,
// and is told that no key is stored, naming the service; nothing was sent.
TEST_F(TestHostNoKey, APracticeAnswerIsRecordedThenRefusedAsNoApiKeyWithoutARequest) {
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  client.set_read_timeout(std::chrono::seconds(60));

  test::TempDir folder;
  const auto wav = folder.path() / "answer.wav";
  ASSERT_TRUE(test::speak_to_wav("I built Go services at Acme for three years.", wav, 48000, 1))
      << "espeak-ng or sox failed";
  std::ifstream file(wav, std::ios::binary);
  const std::string speech((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(client.Post("/test/audio/mic?name=Headset", speech, "audio/wav")->status, 204);

  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  auto recorded = std::async(std::launch::async, [&] {
    auto own = host.client();
    own.set_read_timeout(std::chrono::seconds(60));
    auto answer = own.Post("/invoke/practice_record", {{"X-Parlune-Window", "practice"}},
                           R"({"language": "en", "meter": {"__channel": "1"}})", "application/json");
    return answer ? std::pair{answer->status, answer->body} : std::pair{0, std::string()};
  });
  // The meter rises with the speech and falls quiet after it: the answer is in.
  bool heard = false;
  bool quiet = false;
  while (!quiet) {
    const auto frame = events.next(std::chrono::seconds(30));
    ASSERT_TRUE(frame) << "the meter stopped before the answer was over";
    if ((*frame)["event"] != "channel:1" || !(*frame)["payload"].contains("message")) continue;
    // As the room draws it: 2·√level, at most 1.
    const double level = (*frame)["payload"]["message"];
    const double shown = level < 0 ? -1 : std::min(1.0, 2 * std::sqrt(level));
    heard = heard || shown > 0.2;
    quiet = heard && shown >= 0 && shown < 0.05;
  }
  ASSERT_EQ(
      client.Post("/invoke/practice_finish", {{"X-Parlune-Window", "practice"}}, "{}", "application/json")->status,
      200);
  const auto [status, body] = recorded.get();
  ASSERT_EQ(status, 422) << body;
  EXPECT_EQ(json::parse(body), json::parse(R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Groq"})"));
  EXPECT_EQ(requests.load(), 0) << "a request went out without a key";
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
