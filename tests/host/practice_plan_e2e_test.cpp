// A practice set up from an interview plan through the real test host: the
// plan's analysis topics travel into the setup and on to the question request,
// and a changed vacancy makes the stored analysis stale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend_plan.h"
#include "host_process.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"

namespace parlune::host::practice_plan {
namespace {

using nlohmann::json;

// Runs a real host process over HTTP while one fake AI server plays both providers. The fixture
// starts the host, stores two keys and saves a profile and a plan, so a test body begins with that
// plan in place. Tests edit the local plan, save it again and ask practice_plan for the setup made
// from it. That setup then goes back into practice_questions, and the request recorded by the fake
// server shows what the provider was really sent. Calls carry a window name, which practice_plan
// checks: the settings window is refused.
json chat_answer(const json& content) {
  return {
      {"choices",
       {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content.dump()}}}, {"finish_reason", "stop"}}}}};
}

class PracticePlanThroughTheHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both model lists stay answered for the whole test. The two origins set below point at the
    // same server, so the path alone tells the providers apart.
    ai.answer_always("/v1/models", test::json_answer({{"data", json::array()}}));
    ai.answer_always("/openai/v1/models", test::json_answer({{"data", json::array()}}));
    setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
    setenv("PARLUNE_TEST_GROQ_ORIGIN", ai.openai_origin().c_str(), 1);
    // Built while the origins are set, because a child process takes its environment when it
    // starts. They are cleared straight after so that nothing started later from this process
    // picks them up.
    host = std::make_unique<HostProcess>();
    unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
    unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
    ASSERT_TRUE(host->started()) << host->output();
    // Queued before the calls that ask for a key, and in their order: the first entry for openAi,
    // the second for groq.
    ASSERT_EQ(post("/test/prompt", R"(["sk-typed", "gsk-typed"])")->status, 204);
    ASSERT_EQ(invoke("secret_configure", {{"provider", "openAi"}}).first, 200);
    ASSERT_EQ(invoke("secret_configure", {{"provider", "groq"}}).first, 200);

    ASSERT_EQ(invoke("profile_save", {{"profile", records::to_value(backend_profile())}}).first, 200);
    save_plan();
  }
  // GoogleTest runs this even after a fatal failure in SetUp, hence the null check. Expecting 0
  // here makes a clean exit of the host part of both tests.
  void TearDown() override {
    if (host) {
      EXPECT_EQ(host->stop(), 0) << host->output();
    }
  }

  httplib::Result post(const std::string& path, const std::string& body) {
    return client().Post(path, body, "application/json");
  }
  // Gives the status and the parsed body. A failed connection is reported and comes back as status
  // 0, so a caller's check for 200 fails without touching a null response. Parsing does not throw:
  // a body that is not JSON becomes a discarded value.
  std::pair<int, json> invoke(const std::string& name, const json& body, const char* window = "settings") {
    auto response = client().Post("/invoke/" + name, {{"X-Parlune-Window", window}}, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    if (!response) return {0, nullptr};
    return {response->status, json::parse(response->body, nullptr, false)};
  }
  std::pair<int, json> practice(const std::string& name, const json& body) { return invoke(name, body, "practice"); }
  // Sends the plan member as it stands; saving again under the same id replaces the stored plan.
  // The ASSERT leaves this helper alone, so a caller's next lines still run after a failed save.
  void save_plan() {
    const auto saved = invoke("interview_save", {{"plan", records::to_value(plan)}});
    ASSERT_EQ(saved.first, 200) << saved.second;
  }
  // Made on first use, since the port is known only once the host exists, and then shared by the
  // later calls of the test.
  httplib::Client& client() {
    if (!http) {
      http = std::make_unique<httplib::Client>(host->client());
      http->set_read_timeout(std::chrono::seconds(30));
    }
    return *http;
  }

  // Members are destroyed in reverse order, so the client goes before the host and the fake server
  // outlives both.
  test::FakeAiServer ai;
  std::unique_ptr<HostProcess> host;
  std::unique_ptr<httplib::Client> http;
  // A local copy: a change to it reaches the host only through save_plan.
  interviews::InterviewPlan plan = backend_plan();
};

TEST_F(PracticePlanThroughTheHost, MapsThePlanAndKeepsToItsCompanyRule) {
  EXPECT_EQ(invoke("practice_plan", {{"planId", kBackendPlanId}}).second["messageId"], "error.practice.unavailable");
  EXPECT_EQ(practice("practice_plan", {{"planId", "9d5e1f3a-2b4c-4d6e-8f00-112233445566"}}).second["messageId"],
            "error.practice.invalid");

  auto [status, setup] = practice("practice_plan", {{"planId", kBackendPlanId}});
  ASSERT_EQ(status, 200) << setup;
  // Compares the whole object, so a field added to or lost from the setup fails here too. The
  // analysis is null because none has been run.
  EXPECT_EQ(setup, (json{{"language", "en"},
                         {"focus", "general"},
                         {"position", "Backend Engineer"},
                         {"company", ""},
                         {"profileId", kBackendProfileId},
                         {"planId", kBackendPlanId},
                         {"analysis", nullptr}}));

  ASSERT_EQ(invoke("company_save", {{"company", company_record("")}}).first, 200);
  struct Case {
    assistant::AssistantMode mode;
    const char* source;
    const char* focus;
    const char* language;
  };
  // Technical mode alone gives the technical focus; interview and meeting both fall back to
  // general. The language follows the plan's source language whatever the mode, so Indonesian
  // gives "id" in the first and the last case.
  for (const Case& c : {Case{assistant::AssistantMode::technical, "Indonesian", "technical", "id"},
                        Case{assistant::AssistantMode::interview, "English", "general", "en"},
                        Case{assistant::AssistantMode::meeting, "Indonesian", "general", "id"}}) {
    plan.sessionMode = c.mode;
    plan.sourceLanguage = c.source;
    plan.companyId = kMajuCompanyId;
    save_plan();
    const auto mapped = practice("practice_plan", {{"planId", kBackendPlanId}}).second;
    EXPECT_EQ(mapped["focus"], c.focus) << c.source;
    EXPECT_EQ(mapped["language"], c.language) << c.source;
    EXPECT_EQ(mapped["company"], "PT Maju");
  }
  // A company deleted since gives no name, and no error.
  ASSERT_EQ(invoke("company_delete", {{"id", kMajuCompanyId}}).first, 200);
  // The saved plan still holds the id of the deleted company here.
  const auto without = practice("practice_plan", {{"planId", kBackendPlanId}});
  EXPECT_EQ(without.first, 200) << without.second;
  EXPECT_EQ(without.second["company"], "");
}

TEST_F(PracticePlanThroughTheHost, TheAnalysisTopicsReachTheQuestionsUntilTheVacancyChanges) {
  // The reply is queued before the analysis starts: one delta with the whole JSON text, then the
  // completed event that ends the stream.
  ai.answer(test::kResponses,
            test::sse_answer({test::responses_delta(supported_requirement_reply("Go services").dump()),
                              test::responses_completed()}));
  ASSERT_EQ(invoke("job_analysis_start", {{"request", backend_analysis_request()}}).first, 200);
  // Read without any waiting, so the test also relies on the analysis being stored by the time
  // job_analysis_start answers.
  const auto view = invoke("job_analysis_get", {{"planId", kBackendPlanId}, {"language", "en-US"}}).second;
  const auto& analysis = view["analysis"];
  ASSERT_TRUE(analysis.is_object()) << view;
  const std::string requirement = analysis["output"]["requirements"][0]["id"];

  // Nothing chosen yet: the plan gives no topics.
  EXPECT_EQ(practice("practice_plan", {{"planId", kBackendPlanId}}).second["analysis"], nullptr);

  // Names the analysis by id and fingerprint, both copied from the view, and picks its first
  // requirement.
  const json selection = {{"planId", kBackendPlanId},
                          {"language", "en-US"},
                          {"analysisId", analysis["id"]},
                          {"fingerprint", analysis["fingerprint"]},
                          {"selectedIds", {requirement}}};
  const auto selected = invoke("job_analysis_select", {{"selection", selection}});
  ASSERT_EQ(selected.first, 200) << selected.second;
  auto setup = practice("practice_plan", {{"planId", kBackendPlanId}}).second;
  ASSERT_TRUE(setup["analysis"].is_object()) << setup;
  EXPECT_EQ(setup["analysis"]["requirementIds"], json::array({requirement}));
  EXPECT_EQ(setup["analysis"]["fingerprint"], analysis["fingerprint"]);
  ASSERT_EQ(setup["analysis"]["topics"].size(), 1u);
  const auto topics = setup["analysis"]["topics"];

  ai.answer(test::kGroqChatCompletions, test::json_answer(chat_answer({{"questions", {"Q1?", "Q2?", "Q3?", "Q4?"}}})));
  const auto asked = practice("practice_questions", {{"setup", setup}, {"selected", json::array()}});
  ASSERT_EQ(asked.first, 200) << asked.second;
  EXPECT_EQ(asked.second["questions"], json::array({"Q1?", "Q2?", "Q3?", "Q4?"}));
  const auto sent = ai.requests(test::kGroqChatCompletions);
  ASSERT_EQ(sent.size(), 1u);
  const auto body = json::parse(sent[0].body);
  // The content of the last message is itself JSON text, so it is parsed a second time to reach
  // the training targets.
  const auto document = json::parse(body["messages"].back()["content"].get<std::string>());
  EXPECT_EQ(document["trainingTargets"], topics);

  // Without the link the stored selection is not applied behind the user's back.
  auto unlinked = setup;
  unlinked["analysis"] = nullptr;
  ai.answer(test::kGroqChatCompletions, test::json_answer(chat_answer({{"questions", {"Q1?", "Q2?", "Q3?", "Q4?"}}})));
  ASSERT_EQ(practice("practice_questions", {{"setup", unlinked}, {"selected", json::array()}}).first, 200);
  // The recorded requests add up over the test, so index 1 is the unlinked one.
  const auto second = json::parse(ai.requests(test::kGroqChatCompletions)[1].body);
  // Holds for a null and for an absent key alike, since operator[] on a non-const object adds a
  // missing key as null.
  EXPECT_EQ(json::parse(second["messages"].back()["content"].get<std::string>())["trainingTargets"], nullptr);

  // The vacancy changed: the plan offers no topics, and the old link is refused.
  plan.vacancy = "Strong Rust experience required.";
  save_plan();
  EXPECT_EQ(practice("practice_plan", {{"planId", kBackendPlanId}}).second["analysis"], nullptr);
  // This setup still carries the fingerprint taken before the vacancy changed.
  const auto stale = practice("practice_questions", {{"setup", setup}, {"selected", json::array()}});
  EXPECT_EQ(stale.first, 422);
  EXPECT_EQ(stale.second["messageId"], "error.analysis.stale");
  // Still the two earlier requests: the stale setup was refused before the provider was called.
  EXPECT_EQ(ai.requests(test::kGroqChatCompletions).size(), 2u);
}

}  // namespace
}  // namespace parlune::host::practice_plan
