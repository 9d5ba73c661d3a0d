// The AI paths a new user meets before storing a key, through the real
// parlune_test_host: each refuses as NoApiKey naming the provider, and the
// loopback AI peer they would reach records that no request came.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "backend_plan.h"
#include "host_process.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"

namespace parlune::host {
namespace {

using nlohmann::json;

TEST(TestHostNoKey, EveryAiPathRefusesAsNoApiKeyWithoutARequest) {
  test::FakeAiServer ai;
  std::atomic<int> requests = 0;
  ai.otherwise([&](const test::PeerRequest&, httplib::Response& response) {
    ++requests;
    response.status = 401;
  });
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
  setenv("PARLUNE_TEST_GROQ_ORIGIN", ai.groq_origin().c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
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

}  // namespace
}  // namespace parlune::host
