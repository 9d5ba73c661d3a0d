// Job analysis and company research through the real parlune_test_host: the
// key typed into the scripted prompt, the AI played by a loopback server named
// through the environment, the limits shortened through /test/limits, and a
// source opened through the recording launcher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend_plan.h"
#include "host_process.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// The citation covers characters 0 up to but not including 7 of the text, which is "PT Maju". In
// these initializers a list of name and value pairs becomes an object, and the extra pair of
// braces around a single object makes it a one-element array; dropping that pair would change the
// shape of content or annotations.
json research_answer() {
  return {{"status", "completed"},
          {"output",
           {{{"type", "web_search_call"}, {"status", "completed"}},
            {{"type", "message"},
             {"content",
              {{{"type", "output_text"},
                {"text", "PT Maju membuat teh."},
                {"annotations",
                 {{{"type", "url_citation"},
                   {"start_index", 0},
                   {"end_index", 7},
                   {"url", "https://maju.example/about"},
                   {"title", "About"}}}}}}}}}}};
}

TEST(TestHostAnalysis, AnAnalysisAndAResearchRunThroughTheHost) {
  test::FakeAiServer ai;
  // The empty model list stays in force for the whole test, while the answers for kResponses are
  // set one by one, each just before the command that uses it.
  ai.answer_always("/v1/models", test::json_answer({{"data", json::array()}}));
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  // The body is returned as raw text, so a failed assertion can print it as it came, and callers
  // parse it only where they need a field. No response gives status 0 and an empty string.
  auto invoke = [&](const std::string& name, const json& body) {
    auto response = client.Post("/invoke/" + name, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, response->body} : std::pair{0, std::string()};
  };
  // The key is queued first because secret_configure names only the provider and takes the key
  // from the prompt.
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(invoke("secret_configure", {{"provider", "openAi"}}).first, 200);

  // The plan refers to this profile by id and the analysis request names only the plan, so both
  // records have to be saved before the analysis starts.
  ASSERT_EQ(invoke("profile_save", {{"profile", records::to_value(backend_profile())}}).first, 200);
  const auto saved_plan = invoke("interview_save", {{"plan", records::to_value(backend_plan())}});
  ASSERT_EQ(saved_plan.first, 200) << saved_plan.second;

  // The whole reply travels as the text of one delta, followed by the completed event. Its quotes
  // are literal parts of the saved records: "Strong Go experience" from the vacancy and "Built Go
  // services" from the resume digest.
  ai.answer(test::kResponses, test::sse_answer({test::responses_delta(supported_requirement_reply("Go").dump()),
                                                test::responses_completed()}));
  const auto started = invoke("job_analysis_start", {{"request", backend_analysis_request()}});
  ASSERT_EQ(started.first, 200) << started.second;
  const auto view = json::parse(invoke("job_analysis_get", {{"planId", kBackendPlanId}, {"language", "en-US"}}).second);
  // The analysis carries the fingerprint it was made under, and the view gives its own beside it.
  // Equal values mean the stored analysis matches the view it is shown in.
  EXPECT_EQ(view["analysis"]["fingerprint"], view["fingerprint"]);
  EXPECT_EQ(ai.requests(test::kResponses)[0].header("Authorization"), "Bearer sk-typed");

  // A shortened limit ends a held analysis with "timeout".
  ASSERT_EQ(client.Post("/test/limits", R"({"jobAnalysisMs": 200})", "application/json")->status, 204);
  // The stream sends no event and is held open, so it is the 200 ms limit that has to end this
  // analysis.
  ai.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  // The first run has already left an analysis for this plan, so force is true to ask for a new
  // one that reaches the held answer.
  const auto timed_out = invoke("job_analysis_start", {{"request", backend_analysis_request(true)}});
  EXPECT_EQ(json::parse(timed_out.second)["messageId"], "error.analysis.timeout");

  // A research, and its source opened through the launcher.
  ai.answer(test::kResponses, test::json_answer(research_answer()));
  const auto researched = invoke("company_research", {{"company", company_record("Jakarta")}});
  ASSERT_EQ(researched.first, 200) << researched.second;
  // The address is taken from the research result instead of being written out again, so the
  // launch check below also shows that the citation came through the host unchanged.
  const auto url = json::parse(researched.second)["citations"][0]["url"];
  EXPECT_EQ(invoke("research_open_source", {{"url", url}}).first, 200);
  // Comparing the whole array also proves that nothing else was launched.
  EXPECT_EQ(json::parse(client.Get("/test/launched")->body), json::array({"https://maju.example/about"}));
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
