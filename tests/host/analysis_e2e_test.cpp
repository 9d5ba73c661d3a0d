// Job analysis and company research through the real parlune_test_host: the
// key typed into the scripted prompt, the AI played by a loopback server named
// through the environment, the limits shortened through /test/limits, and a
// source opened through the recording launcher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host_process.h"
#include "interviews/interview_plan.h"
#include "profile/profile.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"

namespace parlune::host {
namespace {

using nlohmann::json;

constexpr const char* kPlanId = "8d5e1f3a-2b4c-4d6e-8f00-112233445566";
constexpr const char* kProfileId = "5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d";

json requirement_reply() {
  return {{"scopeNote", ""},
          {"requirements",
           {{{"id", "x"},
             {"requirement", "Go"},
             {"status", "supported"},
             {"explanation", "Built Go services."},
             {"question", ""},
             {"vacancyEvidence", {{"paragraphId", "v0"}, {"quote", "Strong Go experience"}}},
             {"profileEvidence", {{{"paragraphId", "p0"}, {"quote", "Built Go services"}}}}}}}};
}

json research_answer() {
  return {{"status", "completed"},
          {"output",
           {{{"type", "web_search_call"}, {"status", "completed"}},
            {{"type", "message"},
             {"content",
              {{{"type", "output_text"},
                {"text", "PT Maju membuat teh."},
                {"annotations",
                 {{{"type", "url_citation"}, {"start_index", 0}, {"end_index", 7}, {"url", "https://maju.example/about"},
                   {"title", "About"}}}}}}}}}}};
}

TEST(TestHostAnalysis, AnAnalysisAndAResearchRunThroughTheHost) {
  test::FakeAiServer ai;
  ai.answer_always("/v1/models", test::json_answer({{"data", json::array()}}));
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  auto invoke = [&](const std::string& name, const json& body) {
    auto response = client.Post("/invoke/" + name, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, response->body} : std::pair{0, std::string()};
  };
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(invoke("secret_configure", {{"provider", "openAi"}}).first, 200);

  profile::Profile profile;
  profile.id = kProfileId;
  profile.name = "Ana";
  profile.jobTitle = "Backend Engineer";
  profile.resumeDigest = "Built Go services at Acme.";
  profile.notesLanguage = profile.answerLanguage = "English";
  profile.codingLanguage = "Go";
  ASSERT_EQ(invoke("profile_save", {{"profile", records::to_value(profile)}}).first, 200);
  interviews::InterviewPlan plan;
  plan.id = kPlanId;
  plan.profileId = kProfileId;
  plan.title = "Backend";
  plan.position = "Backend Engineer";
  plan.vacancy = "Strong Go experience required.";
  plan.timeZone = "Asia/Jakarta";
  plan.durationMinutes = 60;
  plan.sourceLanguage = plan.answerLanguage = "English";
  plan.translationLanguage = "Indonesian";
  const auto saved_plan = invoke("interview_save", {{"plan", records::to_value(plan)}});
  ASSERT_EQ(saved_plan.first, 200) << saved_plan.second;

  ai.answer(test::kResponses,
            test::sse_answer({test::responses_delta(requirement_reply().dump()), test::responses_completed()}));
  const json request = {{"planId", kPlanId},
                        {"language", "en-US"},
                        {"requestId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                        {"force", false}};
  const auto started = invoke("job_analysis_start", {{"request", request}});
  ASSERT_EQ(started.first, 200) << started.second;
  const auto view = json::parse(invoke("job_analysis_get", {{"planId", kPlanId}, {"language", "en-US"}}).second);
  EXPECT_EQ(view["analysis"]["fingerprint"], view["fingerprint"]);
  EXPECT_EQ(ai.requests(test::kResponses)[0].header("Authorization"), "Bearer sk-typed");

  // A shortened limit ends a held analysis with "timeout".
  ASSERT_EQ(client.Post("/test/limits", R"({"jobAnalysisMs": 200})", "application/json")->status, 204);
  ai.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  auto forced = request;
  forced["force"] = true;
  const auto timed_out = invoke("job_analysis_start", {{"request", forced}});
  EXPECT_EQ(json::parse(timed_out.second)["messageId"], "error.analysis.timeout");

  // A research, and its source opened through the launcher.
  const json company = {{"id", "c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11"},
                        {"name", "PT Maju"},
                        {"location", "Jakarta"},
                        {"website", ""},
                        {"industry", ""},
                        {"about", ""},
                        {"products", ""},
                        {"researchNotes", ""},
                        {"sourceUrls", json::array()},
                        {"researchedOn", ""},
                        {"createdAt", 0},
                        {"updatedAt", 0}};
  ai.answer(test::kResponses, test::json_answer(research_answer()));
  const auto researched = invoke("company_research", {{"company", company}});
  ASSERT_EQ(researched.first, 200) << researched.second;
  const auto url = json::parse(researched.second)["citations"][0]["url"];
  EXPECT_EQ(invoke("research_open_source", {{"url", url}}).first, 200);
  EXPECT_EQ(json::parse(client.Get("/test/launched")->body), json::array({"https://maju.example/about"}));
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
