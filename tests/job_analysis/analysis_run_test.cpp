/*
 * Runs job analyses from command to stored result against fake servers and checks what is sent,
 * accepted, stored and refused. A test scripts a streamed reply first and then calls start, which
 * blocks until the run is answered. Tests that act during a run therefore start it on a thread,
 * wait until the server holds its stream, act, and join before reading the answer. The fixtures
 * share one stored plan and profile, whose paragraphs the replies have to quote. The second
 * fixture adds a signed-in account and the managed setting, so the same commands go to the service
 * instead of the provider.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/account_session.h"
#include "db/interviews.h"
#include "db/job_analysis.h"
#include "db/profiles.h"
#include "job_analysis/job_analysis_commands.h"
#include "job_analysis/output_checks.h"
#include "job_analysis/practice_link.h"
#include "job_analysis/service.h"
#include "lifecycle/shutdown.h"
#include "records/codec.h"
#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"
#include "support/process.h"
#include "support/settings_app.h"

namespace parlune::job_analysis {
namespace {

using nlohmann::json;
using platform::CommandAnswer;

// Both ids have the UUID form that start demands; a text such as "not-a-uuid" is refused. Two are
// needed to show that a run answers to its own id.
constexpr const char* kRequestId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kOtherRequestId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Builds the complete failure answer, so that a test compares kind and body in one equality check.
CommandAnswer analysis_refusal(const std::string& reason) {
  return {CommandAnswer::Kind::Failure, records::to_json_text(lib::analysis_error(reason))};
}

json evidence(const std::string& paragraph, const std::string& quote) {
  return {{"paragraphId", paragraph}, {"quote", quote}};
}

// The defaults make a requirement that passes the checks against the fixture's plan and profile,
// so a test changes just the part it is about. Status and profile evidence depend on each other:
// "unverified" is refused with the default profile quote and needs an empty array instead. The id
// "x" is a placeholder that the run replaces with r1, r2 and so on.
json requirement(const std::string& text, const std::string& status = "supported",
                 json vacancy = evidence("v0", "Strong Go experience"),
                 json profile = json::array({evidence("p0", "Built Go services")})) {
  return {{"id", "x"},      {"requirement", text},        {"status", status},          {"explanation", "Go at Acme."},
          {"question", ""}, {"vacancyEvidence", vacancy}, {"profileEvidence", profile}};
}

json reply_of(std::vector<json> requirements) {
  return {{"scopeNote", "Core skills only."}, {"requirements", std::move(requirements)}};
}

// Holds the stored keys, profile and plan, the fake provider and the app under test, with short
// wrappers for the commands.
class JobAnalysisRun : public ::testing::Test {
 protected:
  void SetUp() override {
    app.store_key(secrets::ProviderId::openAi, "sk-test");
    app.store_key(secrets::ProviderId::groq, "gsk-test");
    ASSERT_TRUE(db::save_profile(
        app.db.repo(),
        profile::Profile{"p", "Ana  Maria", "Backend Engineer", "Built Go services at Acme.\n\nLed a team of four.", "",
                         "", "Speaks English; likes tests.", "", "Indonesian", "English", "Python", 1, 1}));
    plan.id = "plan";
    plan.profileId = "p";
    plan.position = "Backend Engineer";
    plan.stage = "Final";
    // The blank line splits the vacancy into the paragraphs the evidence names: v0 is the Go
    // sentence and v1 the Kubernetes one. The profile's text is split in the same way, so p0 is
    // "Built Go services at Acme."
    plan.vacancy = "Strong Go experience required.\n\nKubernetes is a plus.";
    store_plan();
  }
  // Saves under the same plan id each time, so a test can edit the plan, call this again and so
  // change what the next fingerprint is made of.
  void store_plan() {
    ASSERT_TRUE(db::save_interview_plan(app.db.repo(), plan.id, plan.profileId, std::nullopt, std::nullopt,
                                        records::to_json_text(plan), 1, 1));
  }
  // Scripts one complete answer in the stream form of the given path: the Responses path ends with
  // a completed event, the chat path with a done marker. Call it before start.
  void reply(const std::string& text, std::string_view path = test::kResponses) {
    if (path == test::kResponses) {
      server.answer(path, test::sse_answer({test::responses_delta(text), test::responses_completed()}));
    } else {
      server.answer(path, test::sse_answer({test::chat_delta(text), test::sse_done()}));
    }
  }
  // Returns when the run has ended, was refused or timed out. Without force, an analysis that is
  // still current is answered from the store and the scripted reply is not asked for.
  CommandAnswer start(bool force = false, const std::string& id = kRequestId) {
    return app.call("job_analysis_start",
                    {{"request", {{"planId", "plan"}, {"language", "en-US"}, {"requestId", id}, {"force", force}}}});
  }
  json get() { return json::parse(app.call("job_analysis_get", {{"planId", "plan"}, {"language", "en-US"}}).body); }
  // Takes the analysis id and the fingerprint from the given view, so passing an older view sends
  // a selection for an older analysis.
  CommandAnswer select(const json& ids, const json& view) {
    return app.call("job_analysis_select", {{"selection",
                                             {{"planId", "plan"},
                                              {"language", "en-US"},
                                              {"analysisId", view["analysis"]["id"]},
                                              {"fingerprint", view["fingerprint"]},
                                              {"selectedIds", ids}}}});
  }
  // The lock lives until the end of this statement, so the slot is free to be taken again once
  // this returns.
  bool slot_empty() { return !app.analysis_work->slot.lock()->has_value(); }

  interviews::InterviewPlan plan;
  // Must stay declared before the app: members are initialised in declaration order, and the app's
  // origins are read from the running server. Destruction goes the other way, so the app ends
  // before the server does. Both providers point at this one server and are told apart by path.
  test::FakeAiServer server;
  test::SettingsApp app{secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()}};
};

TEST_F(JobAnalysisRun, SendsTheSnapshotUnderTheInstructionAndStoresTheCheckedReply) {
  // Pins the length of each instruction, so an unintended edit to the text shows up here.
  EXPECT_EQ(analysis_instruction("en-US").size(), 1315u);
  EXPECT_EQ(analysis_instruction("id-ID").size(), 1318u);
  // The second quote has two spaces where the vacancy has one. It is still found, and it is stored
  // as the reply wrote it.
  reply(reply_of({requirement("Go — services; daily", "supported"),
                  requirement("Kubernetes", "unverified", evidence("v1", "Kubernetes  is a plus"), json::array())})
            .dump());
  const auto answered = start();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  const auto view = json::parse(answered.body);
  EXPECT_EQ(view["profileName"], "Ana  Maria");
  EXPECT_EQ(view["issue"], nullptr);
  const auto& analysis = view["analysis"];
  EXPECT_EQ(analysis["fingerprint"], view["fingerprint"]);
  EXPECT_EQ(analysis["output"]["requirements"][0]["id"], "r1");
  // A dash becomes a comma and a space while the spaces around it stay, which gives "Go ,
  // services"; the semicolon becomes a full stop.
  EXPECT_EQ(analysis["output"]["requirements"][0]["requirement"], "Go ,  services. daily");
  EXPECT_EQ(analysis["output"]["requirements"][1]["id"], "r2");
  EXPECT_EQ(analysis["output"]["requirements"][1]["vacancyEvidence"]["quote"], "Kubernetes  is a plus");
  EXPECT_EQ(analysis["selectedIds"], json::array());

  // One request in total, although the reply was checked and stored as well: the run asks once.
  const auto requests = server.requests(test::kResponses);
  ASSERT_EQ(requests.size(), 1u);
  const auto body = json::parse(requests[0].body);
  EXPECT_EQ(body["instructions"], analysis_instruction("en-US"));
  EXPECT_EQ(body["reasoning"]["effort"], "low");
  EXPECT_EQ(body["max_output_tokens"], 4096);
  ASSERT_EQ(body["input"].size(), 1u);
  EXPECT_EQ(body["input"][0]["role"], "user");
  // The message is the snapshot's compact text, the one the fingerprint is of.
  EXPECT_EQ(body["input"][0]["content"],
            records::to_json_text(*records::from_value<AnalysisSnapshot>(analysis["snapshot"])));
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");

  // A current analysis is answered again without asking; a forced run replaces it.
  ASSERT_EQ(select(json::array({"r2"}), view).body, "null");
  // The selection just made is still there, which shows that the stored analysis came back and not
  // a new one.
  EXPECT_EQ(json::parse(start().body)["analysis"]["selectedIds"], json::array({"r2"}));
  EXPECT_EQ(server.requests(test::kResponses).size(), 1u);
  reply(reply_of({requirement("Go")}).dump());
  const auto forced = json::parse(start(true).body);
  // Replacing means a new id and an empty selection, since the old requirement ids need not mean
  // the same in the new output.
  EXPECT_NE(forced["analysis"]["id"], analysis["id"]);
  EXPECT_EQ(forced["analysis"]["selectedIds"], json::array());
  EXPECT_EQ(server.requests(test::kResponses).size(), 2u);
  EXPECT_TRUE(slot_empty());
}

TEST_F(JobAnalysisRun, GroqAnswersWithItsTextModel) {
  // Written straight into the settings table, so the run has to read the preference at its start.
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"answerProvider":"groq"}'))");
  // The path has to be given here, because the default one scripts the Responses stream.
  reply(reply_of({requirement("Go")}).dump(), test::kGroqChatCompletions);
  ASSERT_EQ(start().kind, CommandAnswer::Kind::Json);
  const auto requests = server.requests(test::kGroqChatCompletions);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(json::parse(requests[0].body)["model"], "openai/gpt-oss-20b");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer gsk-test");
}

// Each case changes one thing in an otherwise acceptable reply, so a refusal points at the rule it
// is named after.
TEST_F(JobAnalysisRun, OnlyAStrictlyReadCheckedReplyIsStored) {
  const std::string good = reply_of({requirement("Go")}).dump();
  std::vector<json> many;
  // The numbers keep the texts distinct; equal ones would be refused as duplicates before the
  // count of 24 or 25 could matter.
  for (int i = 0; i < 25; ++i) many.push_back(requirement("Go " + std::to_string(i)));
  std::vector<json> most(many.begin(), many.begin() + 24);
  json missing_key = requirement("Go");
  missing_key.erase("question");
  json unknown_status = requirement("Go", "maybe");
  json extra_key = requirement("Go");
  extra_key["score"] = 3;
  // Each quote is taken from the profile's own text, and the case uses "clarify", which allows
  // profile evidence, so the count of four is what gets refused.
  const json four_profile = json::array({evidence("p0", "Built Go"), evidence("p1", "Led a team"),
                                         evidence("p2", "Speaks English"), evidence("p0", "at Acme")});
  struct Case {
    const char* name;
    std::string reply;
    bool stored;
  };
  // Quotes are compared with runs of white space treated as one space, so "Go\nexperience
  // required" is found in "Strong Go experience required." Letter case does count there, while for
  // duplicate requirements it does not: "Go skills" and "go SKILLS" are one. "Stro" does occur in
  // v0, so its length alone refuses it, and "Strong Go" fails under v1 because it stands in v0.
  const Case cases[] = {
      {"plain", good, true},
      {"wrapped in white space", "\n  " + good + " \n\t", true},
      {"fenced", "```json\n" + good + "\n```", false},
      {"led by a sentence", "Here it is: " + good, false},
      {"trailing text", good + " Done.", false},
      {"no requirement", reply_of({}).dump(), false},
      {"24 requirements", reply_of(most).dump(), true},
      {"25 requirements", reply_of(many).dump(), false},
      {"a missing key", reply_of({missing_key}).dump(), false},
      {"an unknown status", reply_of({unknown_status}).dump(), false},
      {"an unknown key", reply_of({extra_key}).dump(), false},
      {"a quote across a line break",
       reply_of({requirement("Go", "supported", evidence("v0", "Go\nexperience  required"))}).dump(), true},
      {"a quote in other case",
       reply_of({requirement("Go", "supported", evidence("v0", "strong go experience"))}).dump(), false},
      {"a quote of 4 characters", reply_of({requirement("Go", "supported", evidence("v0", "Stro"))}).dump(), false},
      {"a quote of the wrong paragraph", reply_of({requirement("Go", "supported", evidence("v1", "Strong Go"))}).dump(),
       false},
      {"duplicates by case", reply_of({requirement("Go skills"), requirement("go SKILLS")}).dump(), false},
      {"duplicates by spacing", reply_of({requirement("Go skills"), requirement(" Go   skills ")}).dump(), false},
      {"supported without profile evidence",
       reply_of({requirement("Go", "supported", evidence("v0", "Strong Go"), json::array())}).dump(), false},
      {"unverified with profile evidence", reply_of({requirement("Go", "unverified")}).dump(), false},
      {"clarify without profile evidence",
       reply_of({requirement("Go", "clarify", evidence("v0", "Strong Go"), json::array())}).dump(), true},
      {"four profile evidences",
       reply_of({requirement("Go", "clarify", evidence("v0", "Strong Go"), four_profile)}).dump(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reply(c.reply);
    // Forced, because an accepted case leaves a current analysis behind, and an unforced start
    // would answer the next case from it without reading its reply.
    const auto answered = start(true);
    if (c.stored) {
      EXPECT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
    } else {
      EXPECT_EQ(answered, analysis_refusal("response"));
    }
  }
}

TEST_F(JobAnalysisRun, TheReplyMayFillButNotPassItsBuffer) {
  // The reply is padded with white space inside the object to an exact size.
  const auto sized = [](std::size_t bytes) {
    std::string text = reply_of({requirement("Go")}).dump();
    // Position 1 is just after the opening brace, where JSON allows white space, so the size
    // changes and the content does not. The size asked for must not be below the unpadded length,
    // or the unsigned subtraction would wrap around.
    text.insert(1, std::string(bytes - text.size(), ' '));
    return text;
  };
  for (const std::size_t bytes : {std::size_t{48'000}, std::size_t{48'001}}) {
    // The pieces are 30,000 bytes and 18,000 or 18,001 bytes. Each is well under the limit by
    // itself, so the run has to count the sum.
    const std::string text = sized(bytes);
    // Across pieces, as the service streams it.
    server.answer(test::kResponses,
                  test::sse_answer({test::responses_delta(text.substr(0, 30'000)),
                                    test::responses_delta(text.substr(30'000)), test::responses_completed()}));
    const auto answered = start(true);
    if (bytes == 48'000) {
      EXPECT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
    } else {
      EXPECT_EQ(answered, analysis_refusal("response"));
    }
  }
  // An error item of the stream keeps the provider's error.
  server.answer(test::kResponses, test::status_answer(401));
  // The code is the provider's "Unauthorized" and not the "response" refusal that an unusable
  // reply gets.
  const auto refused = json::parse(start(true).body);
  EXPECT_EQ(refused["code"], "Unauthorized");
}

TEST_F(JobAnalysisRun, TheTextsAreCleanedAndTheQuotesKept) {
  // The literal is split after the dash because a hex escape takes all hex digits that follow it:
  // written together, the "d" of "daily" would become part of \x94.
  json dashes = requirement(
      "Go\xE2\x80\x94"
      "daily; often");
  dashes["explanation"] = "Used \xE2\x80\x93 daily";
  dashes["question"] = "How long;";
  dashes["vacancyEvidence"] = evidence("v0", "Strong Go experience required.");
  reply(json{{"scopeNote", "Scope \xE2\x80\x94 core; all"}, {"requirements", {dashes}}}.dump());
  const auto view = json::parse(start().body);
  const auto& output = view["analysis"]["output"];
  EXPECT_EQ(output["scopeNote"], "Scope ,  core. all");
  // Without spaces around it the dash gives a plain "Go, daily", whereas "Used – daily" keeps both
  // of its spaces and gains the one after the comma.
  EXPECT_EQ(output["requirements"][0]["requirement"], "Go, daily. often");
  EXPECT_EQ(output["requirements"][0]["explanation"], "Used ,  daily");
  EXPECT_EQ(output["requirements"][0]["question"], "How long.");
  // A quote stays as it was sent, since it has to match the vacancy's text.
  EXPECT_EQ(output["requirements"][0]["vacancyEvidence"]["quote"], "Strong Go experience required.");
}

TEST_F(JobAnalysisRun, OneRunAtATimeCancelledOnlyByItsOwnIdOrStoppedByTheLimit) {
  // A stored analysis is needed first, to show later that a cancelled run leaves it as it was.
  reply(reply_of({requirement("Go")}).dump());
  ASSERT_EQ(start().kind, CommandAnswer::Kind::Json);
  const auto before = get()["analysis"];

  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  std::optional<CommandAnswer> first;
  // The answer is written on this thread and may be read only after the join. Use EXPECT and not
  // ASSERT until then: an ASSERT returns from the test, and destroying a thread that is still
  // joinable ends the program.
  std::thread running([&] { first = start(true); });
  // Waiting for the held stream makes sure that the first run has the slot before the second one
  // tries.
  auto held = server.wait_for_held_stream();
  EXPECT_EQ(start(true, kOtherRequestId), analysis_refusal("busy"));
  // Cancelling with a foreign id also answers "null", so the slot that is still taken is what
  // shows that nothing was cancelled.
  EXPECT_EQ(app.call("job_analysis_cancel", {{"requestId", kOtherRequestId}}).body, "null");
  EXPECT_FALSE(slot_empty());
  EXPECT_EQ(app.call("job_analysis_cancel", {{"requestId", kRequestId}}).body, "null");
  running.join();
  EXPECT_EQ(*first, analysis_refusal("cancelled"));
  EXPECT_TRUE(slot_empty());
  EXPECT_EQ(get()["analysis"], before);

  // The limit answers at once, frees the slot and stops the run: its reply,
  // coming late, stores nothing. (On a slow machine the run may be stopped
  // before it sends; then its scripted answer stays unused.)
  const auto sent = server.requests(test::kResponses).size();
  // Short enough to pass while the stream is held. It is raised again below, so that the following
  // run is not cut off by it.
  app.analysis_work->limit_ms = 200;
  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  EXPECT_EQ(start(true), analysis_refusal("timeout"));
  EXPECT_TRUE(slot_empty());
  app.analysis_work->limit_ms = 75'000;
  // One more request than before means that the stopped run did reach the server, so there is a
  // held stream to finish late. Otherwise waiting for one would have nothing to wait for.
  if (server.requests(test::kResponses).size() == sent + 1) {
    auto late = server.wait_for_held_stream();
    late->push(test::responses_delta(reply_of({requirement("Go late")}).dump()));
    late->push(test::responses_completed());
    late->finish();
    reply(reply_of({requirement("Go next")}).dump());
    const auto next = json::parse(start(true).body);
    // "Go next" and not "Go late": the stopped run's reply does not get in the way of the run
    // after it.
    EXPECT_EQ(next["analysis"]["output"]["requirements"][0]["requirement"], "Go next");
  }
  // Holds on both paths, since the first analysis and the one stored after the limit have one
  // requirement each.
  EXPECT_EQ(get()["analysis"]["output"]["requirements"].size(), 1u);
}

TEST_F(JobAnalysisRun, StartIsRefusedByItsRequestIdThenByALiveSession) {
  auto receiver = app.start_session();
  // The session is already live here, so the answer "request" shows that the id is checked first.
  EXPECT_EQ(start(false, "not-a-uuid"), analysis_refusal("request"));
  EXPECT_EQ(start(), analysis_refusal("active"));
  // "active" even while another analysis holds the slot.
  ASSERT_TRUE(claim_analysis_work(*app.analysis_work, kOtherRequestId));
  EXPECT_EQ(start(), analysis_refusal("active"));
  EXPECT_TRUE(server.requests(test::kResponses).empty());
}

// The route is read again after the reply has come in. The reply itself is acceptable, so the
// changed setting is the reason for the refusal.
TEST_F(JobAnalysisRun, SwitchingToTheManagedRouteMidRunStoresNothing) {
  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  std::optional<CommandAnswer> answered;
  std::thread running([&] { answered = start(); });
  auto held = server.wait_for_held_stream();
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":"managedPreview"}'))");
  held->push(test::responses_delta(reply_of({requirement("Go")}).dump()));
  held->push(test::responses_completed());
  held->finish();
  running.join();
  EXPECT_EQ(json::parse(answered->body)["messageId"], "error.account.Configuration");
  // Back on the own-key route, so that get looks where the run would have stored its result.
  app.db.exec("DELETE FROM settings WHERE key = 'assistant_config'");
  EXPECT_EQ(get()["analysis"], nullptr);
}

TEST_F(JobAnalysisRun, SelectionsAreCheckedAndStoredInTheirOrder) {
  std::vector<json> five;
  for (int i = 0; i < 5; ++i) five.push_back(requirement("Go " + std::to_string(i)));
  // Nothing is stored yet, so the view is made by hand with just the fields that select reads.
  EXPECT_EQ(select(json::array({"r1"}), json{{"analysis", {{"id", "none"}}}, {"fingerprint", "f"}}),
            analysis_refusal("missing"));
  reply(reply_of(five).dump());
  const auto view = json::parse(start().body);
  // Refused are an empty selection, five ids, a repeated id and an id that the analysis does not
  // have. The five ids all exist, so their number is the reason.
  for (const json& refused :
       {json::array(), json::array({"r1", "r2", "r3", "r4", "r5"}), json::array({"r1", "r1"}), json::array({"r9"})}) {
    EXPECT_EQ(select(refused, view), analysis_refusal("selection")) << refused;
  }
  // Chosen out of numerical order on purpose, since the order of choice has to survive.
  ASSERT_EQ(select(json::array({"r4", "r2"}), view).body, "null");
  EXPECT_EQ(get()["analysis"]["selectedIds"], json::array({"r4", "r2"}));

  // The practice reads the stored selection, with its texts, while it is current.
  const auto resolve = [&](std::optional<practice::PracticeAnalysis> supplied) {
    return resolve_practice_analysis(app.db.repo(), *app.app, nullptr, "plan", "p", supplied);
  };
  // Ids count from 1 and the texts from 0, so r4 has the text "Go 3" and r2 has "Go 1".
  const practice::PracticeAnalysis chosen{view["analysis"]["id"], view["fingerprint"], {"r4", "r2"}, {"Go 3", "Go 1"}};
  EXPECT_EQ(*resolve(std::nullopt), chosen);
  auto renamed = chosen;
  renamed.requirementIds = {"r5"};
  renamed.topics = {"stale text"};
  // The topics are looked up again by id: r5 gives "Go 4" and the supplied text is dropped. The id
  // does not have to be in the stored selection, which is still r4 and r2.
  EXPECT_EQ(resolve(renamed)->value().topics, std::vector<std::string>{"Go 4"});
  auto other = chosen;
  other.analysisId = "other";
  EXPECT_EQ(resolve(other), unexpected(lib::analysis_error("stale")));

  // An edited vacancy makes the analysis stale for selections and practice.
  plan.vacancy += " Remote.";
  store_plan();
  EXPECT_EQ(select(json::array({"r1"}), view), analysis_refusal("stale"));
  EXPECT_EQ(resolve(chosen), unexpected(lib::analysis_error("stale")));
  // A supplied stale analysis is an error, but with nothing supplied the result is a success
  // without a value, so the practice goes on without an analysis.
  EXPECT_EQ(*resolve(std::nullopt), std::nullopt);
  const auto current = get();
  // The old analysis is still returned; comparing the two fingerprints is how a reader sees that
  // it is stale.
  EXPECT_NE(current["fingerprint"], current["analysis"]["fingerprint"]);

  // A forced run replaces the analysis: the old id is stale.
  reply(reply_of({requirement("Go")}).dump());
  const auto fresh = json::parse(start(true).body);
  EXPECT_EQ(select(json::array({"r1"}), view), analysis_refusal("stale"));
  EXPECT_EQ(select(json::array({"r1"}), fresh).body, "null");
}

TEST_F(JobAnalysisRun, TheStoredFingerprintIsReproducedOutsideTheProgram) {
  // Characters the compact form escapes or keeps: controls, solidus, quotes,
  // backslashes and an astral character.
  plan.vacancy = std::string("Strong Go experience \x01\x08\x1F\x7F / \"q\" \\ \xF0\x9F\x98\x80 required.");
  store_plan();
  // The quote stops before the special characters, so the evidence check does not depend on them.
  reply(reply_of({requirement("Go", "supported", evidence("v0", "Strong Go experience"))}).dump());
  const auto view = json::parse(start().body);
  ASSERT_TRUE(view["analysis"].is_object()) << view;
  // Hashes the snapshot twice: once as cut from the stored text, once parsed and written again in
  // compact form. The cut relies on "output" following "snapshot" in the row; the marker cannot
  // match inside a text, because quotes are escaped there. ensure_ascii=False keeps characters
  // beyond ASCII as UTF-8, as the stored form does.
  const std::string script = R"(
import json, sqlite3, sys, hashlib
row = sqlite3.connect(sys.argv[1]).execute("SELECT snapshot FROM job_analyses").fetchone()[0]
stored = json.loads(row)
start = row.index('"snapshot":') + len('"snapshot":')
cut = row[start:row.index(',"output":')]
compact = json.dumps(stored["snapshot"], separators=(",", ":"), ensure_ascii=False)
for text in (cut, compact):
    print(hashlib.sha256(text.encode()).hexdigest(), stored["fingerprint"])
)";
  const auto output = test::program_output({"python3", "-c", script, app.db.path().string()});
  ASSERT_TRUE(output);
  const std::string fingerprint = view["fingerprint"];
  // One line for each of the two hashes, each with the computed digest and then the stored
  // fingerprint.
  EXPECT_EQ(*output, fingerprint + " " + fingerprint + "\n" + fingerprint + " " + fingerprint + "\n");
  // The second "sh" fills $0, so the database path becomes $1. The shell tool ends its output with
  // a newline that is not part of the snapshot, and tr removes it before hashing; line breaks
  // inside texts are escaped and so not affected.
  const auto sha = test::program_output({"sh", "-c",
                                         "sqlite3 \"$1\" \"SELECT json_extract(snapshot, '$.snapshot') FROM "
                                         "job_analyses\" | tr -d '\\n' | sha256sum",
                                         "sh", app.db.path().string()});
  ASSERT_TRUE(sha);
  // sha256sum prints a file name after the digest, which is 64 hex characters long.
  EXPECT_EQ(sha->substr(0, 64), fingerprint);
}

TEST_F(JobAnalysisRun, TheShutdownEndsARunningAnalysis) {
  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  std::optional<CommandAnswer> answered;
  std::thread running([&] { answered = start(); });
  auto held = server.wait_for_held_stream();
  // The stream is still held and is not finished by the test, so these cancellations are what lets
  // the join return.
  for (const auto& cancel : lifecycle::shutdown_steps(*app.app).cancellations) cancel();
  running.join();
  EXPECT_EQ(*answered, analysis_refusal("cancelled"));
}

// The same plan analysed through the managed service as a signed-in user.
class ManagedJobAnalysisRun : protected test::WithManagedService, public JobAnalysisRun {
 protected:
  // The base's SetUp has to be called by hand, as an override replaces it. The account is
  // registered before the managed mode is set, so a run on that route finds it.
  void SetUp() override {
    JobAnalysisRun::SetUp();
    app.app->states().add(account);
    use_access("managedPreview");
  }
  // Replaces the row, since a test may switch back and forth several times.
  void use_access(const std::string& mode) {
    app.db.exec("INSERT OR REPLACE INTO settings(key, value) VALUES ('assistant_config', '{\"accessMode\":\"" + mode +
                "\"}')");
  }
  // The service's answer stream, the reply cut into pieces at every 97th byte.
  void service_reply(const std::string& text) {
    // Cleared first, or the pieces of an earlier reply would come before this one. A text of 250
    // bytes is sent as 97, 97 and 56, and a cut may fall inside a character of several bytes.
    service.state().answer_pieces.clear();
    for (std::size_t at = 0; at < text.size(); at += 97) service.state().answer_pieces.push_back(text.substr(at, 97));
  }
  std::vector<test::PeerRequest> answers() const { return service.requests("/v1/ai/answers"); }
  // Holds the run's answer open; the returned feed finishes it with the reply.
  std::shared_ptr<test::ChunkFeed> start_held(std::optional<CommandAnswer>& answered, std::thread& running) {
    // Returns once the service holds the run's stream, so whatever the caller does next happens
    // during the run. The thread writes to the caller's variable, which must outlive it, and the
    // caller has to finish the stream and join.
    service.answer("/v1/ai/answers", test::sse_answer({}, test::FakeAnswer::End::Hold));
    running = std::thread([&] { answered = start(); });
    return service.scripted().wait_for_held_stream();
  }
  static void finish(test::ChunkFeed& held, const std::string& reply) {
    held.push(test::chat_delta(reply));
    held.push(test::sse_done());
    held.finish();
  }

  // Initialised after the base classes, so the service and the app's store already exist when the
  // account signs in.
  std::shared_ptr<account::AccountState> account = test::signed_in_account(service, app.store);
};

TEST_F(ManagedJobAnalysisRun, AsksTheServiceAndStoresTheAnalysisUnderTheAccount) {
  service_reply(
      reply_of({requirement("Go — services"),
                requirement("Kubernetes", "unverified", evidence("v1", "Kubernetes is a plus"), json::array())})
          .dump());
  const auto answered = start();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  const auto view = json::parse(answered.body);
  EXPECT_EQ(view["analysis"]["output"]["requirements"][0]["requirement"], "Go ,  services");
  EXPECT_EQ(view["analysis"]["output"]["requirements"][1]["id"], "r2");

  const auto sent = answers();
  ASSERT_EQ(sent.size(), 1u);
  // The request carries the token the service issued last, not one of the stored provider keys.
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + service.access_tokens().back());
  EXPECT_EQ(sent[0].header("X-Device-Id"), "");
  const auto body = json::parse(sent[0].body);
  EXPECT_EQ(body["instructions"], analysis_instruction("en-US"));
  ASSERT_EQ(body["messages"].size(), 1u);
  EXPECT_EQ(body["messages"][0]["role"], "user");
  EXPECT_EQ(body["messages"][0]["content"],
            records::to_json_text(*records::from_value<AnalysisSnapshot>(view["analysis"]["snapshot"])));
  // The provider's server was not asked, although its key is stored.
  EXPECT_TRUE(server.requests(test::kResponses).empty());

  // The analysis belongs to the account: the own key's owner does not see it,
  // and a current one is answered again without asking.
  use_access("ownKey");
  EXPECT_EQ(get()["analysis"], nullptr);
  use_access("managedPreview");
  EXPECT_EQ(get()["analysis"]["id"], view["analysis"]["id"]);
  EXPECT_EQ(json::parse(start().body)["analysis"]["id"], view["analysis"]["id"]);
  EXPECT_EQ(answers().size(), 1u);
  EXPECT_TRUE(slot_empty());
}

TEST_F(ManagedJobAnalysisRun, TheServiceRefusalsArriveAsTheirErrors) {
  service.answer("/v1/ai/answers", test::managed_error(401, "UNAUTHORIZED"));
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(json::parse(start().body), (json{{"code", "Unauthorized"}, {"messageId", "error.unauthorized"}}));
  service.answer("/v1/ai/answers", test::managed_error(403, "ACCOUNT_BLOCKED"));
  EXPECT_EQ(json::parse(start().body), (json{{"code", "BadResponse"},
                                             {"messageId", "error.bad_response"},
                                             {"details", "Akses akun dibatasi. Hubungi pengelola."}}));
  // The replies of the service pass the same strict reading: a sentence before the object is
  // refused here too.
  service_reply("Here is the analysis: {}");
  EXPECT_EQ(start(), analysis_refusal("response"));

  // With this capability off the run is refused before an answer is asked for, which the unchanged
  // request count shows.
  service.state().capabilities["aiEnabled"] = false;
  const auto asked = answers().size();
  EXPECT_EQ(json::parse(start().body)["code"], "ManagedUnavailable");
  EXPECT_EQ(answers().size(), asked);
  EXPECT_EQ(get()["analysis"], nullptr);
}

TEST_F(ManagedJobAnalysisRun, AnotherAccountOrASignOutMidRunStoresNothing) {
  const std::string good = reply_of({requirement("Go")}).dump();
  {
    std::optional<CommandAnswer> answered;
    std::thread running;
    auto held = start_held(answered, running);
    // Another user signs in while the service answers.
    service.state().user_id = "0b7e3a55-8c1d-4f2e-9a6b-5d4c3b2a1f00";
    {
      // The inner block gives the account's lock back before the reply is finished, so the run is
      // not kept waiting for it while it ends.
      auto data = account::lock_account(*account);
      ASSERT_TRUE(data);
      auto other = records::from_value<account::AuthSession>(service.auth_session("ana@example.com"));
      ASSERT_TRUE(other);
      ASSERT_TRUE(account::accept_auth_session(**data, *other));
    }
    finish(*held, good);
    running.join();
    // The reply was acceptable, but the account is no longer the one the run began under.
    EXPECT_EQ(*answered, analysis_refusal("account"));
    EXPECT_EQ(get()["analysis"], nullptr);
  }
  {
    std::optional<CommandAnswer> answered;
    std::thread running;
    auto held = start_held(answered, running);
    {
      auto data = account::lock_account(*account);
      ASSERT_TRUE(data);
      ASSERT_TRUE(account::clear_stored_session(**data));
    }
    finish(*held, good);
    running.join();
    // With no session left the answer is the account's own "SignedOut" error, not the "account"
    // refusal for a changed owner.
    EXPECT_EQ(json::parse(answered->body)["code"], "SignedOut");
  }
  {
    // Switched to the own key mid-run: the owner changed.
    test::FakeManagedService::State& played = service.state();
    // The block before left the account signed out, so the first user signs in again; the next run
    // needs a session to start.
    played.user_id = std::string(test::kManagedUserId);
    {
      auto data = account::lock_account(*account);
      ASSERT_TRUE(data);
      auto again = records::from_value<account::AuthSession>(service.auth_session("rina@example.com"));
      ASSERT_TRUE(account::accept_auth_session(**data, *again));
    }
    std::optional<CommandAnswer> answered;
    std::thread running;
    auto held = start_held(answered, running);
    use_access("ownKey");
    finish(*held, good);
    running.join();
    EXPECT_EQ(*answered, analysis_refusal("account"));
    EXPECT_EQ(get()["analysis"], nullptr);
  }
  // Each of the three refused runs has given its slot back.
  EXPECT_TRUE(slot_empty());
}

}  // namespace
}  // namespace parlune::job_analysis
