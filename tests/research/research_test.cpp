/*
 * Checks company research from the parsing of a model's answer up to the commands that start and
 * cancel it. Plain tests hand built JSON or links straight to the parser, the link check and the
 * managed reader. Fixture tests script an answer on a fake server first, then run the command in a
 * settings app and read its reply. A stored setting chooses between two routes, the user's own key
 * and the managed service. Both share one ResearchState with the time limits and the slot of the
 * running research, so tests shorten limits there and expect an empty slot afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "account/account_session.h"
#include "base/clock.h"
#include "lifecycle/shutdown.h"
#include "platform/memory/recording_launcher.h"
#include "records/codec.h"
#include "research/managed_research.h"
#include "research/own_key_research.h"
#include "research/report_reader.h"
#include "research/research_commands.h"
#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"
#include "support/settings_app.h"

namespace parlune::research {
namespace {

using nlohmann::json;
using platform::CommandAnswer;

constexpr const char* kCompanyId = "c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11";

// Builds the complete failure reply, so one comparison covers both the kind and the error text.
CommandAnswer research_refusal(const std::string& details) {
  return {CommandAnswer::Kind::Failure, records::to_json_text(research_error(details))};
}

// Offsets count characters inside the citation's own text part, with the end exclusive. A null
// title leaves the member out, which is how a test reaches the parser's fallback title.
json url_citation(std::uint64_t start, std::uint64_t end, const std::string& url, json title = "About") {
  json annotation = {{"type", "url_citation"}, {"start_index", start}, {"end_index", end}, {"url", url}};
  if (!title.is_null()) annotation["title"] = title;
  return annotation;
}

json text_part(const std::string& text, json annotations = json::array()) {
  return {{"type", "output_text"}, {"text", text}, {"annotations", annotations}};
}

// Puts the finished searches before the message that holds the parts. With searches at 0 the
// answer is complete but shows no web search, which the parser must refuse.
json answer_of(std::vector<json> parts, int searches = 1) {
  json output = json::array();
  for (int i = 0; i < searches; ++i) output.push_back({{"type", "web_search_call"}, {"status", "completed"}});
  output.push_back({{"type", "message"}, {"content", parts}});
  return {{"status", "completed"}, {"output", output}, {"usage", {{"input_tokens", 1200}, {"output_tokens", 800}}}};
}

// The smallest answer the parser accepts: one search, one text and one HTTPS source. The span 0 to
// 7 covers "PT Maju".
json good_answer() {
  return answer_of({text_part("PT Maju membuat teh.", {url_citation(0, 7, "https://maju.example/about")})});
}

TEST(ResearchReport, ReadsTextCitationsAndUsage) {
  base::set_test_wall_clock(1'772'582'400'000);  // 2026-03-04 00:00 UTC
  // An emoji is one character: the second part starts after "a😀b" and the line feed.
  auto answer = answer_of({text_part("a\xF0\x9F\x98\x80"
                                     "b",
                                     {url_citation(1, 2, "https://x.example/e", nullptr)}),
                           text_part("second", {url_citation(0, 6, "https://y.example/", std::string(300, 't')),
                                                url_citation(2, 4, "https://z.example/")})},
                          2);
  // Replaces the whole usage object, so the output count disappears as well. The input count no
  // longer fits 32 bits and must come back capped at 4,294,967,295 instead of wrapping.
  answer["usage"] = {{"input_tokens", 5'000'000'000LL}};
  const auto report = parse_research_response(answer, "c", "gpt");
  // The clock is restored before the first assertion that can leave the test, otherwise a failure
  // here would keep the fixed time for later tests.
  base::set_test_wall_clock(std::nullopt);
  ASSERT_TRUE(report) << report.error().details.value_or("");
  // The literal is split before "b" because a hex escape takes in each hex digit that follows, and
  // "b" is one.
  EXPECT_EQ(report->report,
            "a\xF0\x9F\x98\x80"
            "b\nsecond");
  ASSERT_EQ(report->citations.size(), 2u);  // the overlapping third is dropped
  // The span 1 to 2 is the emoji alone, four bytes but one character. A citation without a title
  // gets "Sumber".
  EXPECT_EQ(report->citations[0], (ResearchCitation{1, 2, "Sumber", "https://x.example/e"}));
  // The first part has 3 characters and the line feed adds 1, so the second part starts at 4 and
  // its span 0 to 6 becomes 4 to 10. The third citation would be 6 to 8, inside that range.
  EXPECT_EQ(report->citations[1].start, 4u);
  EXPECT_EQ(report->citations[1].end, 10u);
  // The title was 300 characters long and is cut to 240.
  EXPECT_EQ(report->citations[1].title, std::string(240, 't'));
  EXPECT_EQ(report->researchedOn, "2026-03-04");
  EXPECT_EQ(report->searchCalls, 2u);
  EXPECT_EQ(report->inputTokens, 4'294'967'295u);
  EXPECT_EQ(report->outputTokens, std::nullopt);
  EXPECT_EQ(records::to_value(*report)["outputTokens"], nullptr);
}

// Three texts separate the stages of refusal: an answer that is not finished, a finished one with
// the wrong shape, and a well-formed one whose sources or length cannot be accepted.
TEST(ResearchReport, RefusesIncompleteUnsourcedOrOversizedAnswers) {
  const std::string incomplete =
      "Riset belum menghasilkan laporan lengkap. Coba kembali atau gunakan impor dari AI lain.";
  const std::string invalid = "Laporan riset tidak valid.";
  const std::string unsupported =
      "Riset tidak memiliki sumber web yang dapat diperiksa atau laporannya terlalu panjang. Hasil tidak disimpan.";
  // Varies only the address, so a refusal can come from nothing but the link.
  const auto cited = [](const std::string& url) {
    return answer_of({text_part("PT Maju.", {url_citation(0, 2, url)})});
  };
  json in_progress = good_answer();
  in_progress["status"] = "in_progress";
  // The status stays "completed", which takes this answer past the completeness check and on to
  // the check of its shape.
  json no_output = good_answer();
  no_output["output"] = "text";
  const std::string long_text(11'001, 'a');
  struct Case {
    const char* name;
    json answer;
    std::string details;
  };
  // Most unsupported cases spoil a single thing in an otherwise acceptable answer. As each answer
  // has just one citation, an unusable one leaves the report without a source. "PT" has 2
  // characters, so an end of 3 lies past the part, and 1 to 1 covers nothing.
  const Case cases[] = {
      {"not an object", json::array(), incomplete},
      {"no status", json{{"output", json::array()}}, incomplete},
      {"in progress", in_progress, incomplete},
      {"output not a list", no_output, invalid},
      {"no completed search", answer_of({text_part("PT Maju.", {url_citation(0, 2, "https://m.example/")})}, 0),
       unsupported},
      {"blank text", answer_of({text_part("  \n", {url_citation(0, 2, "https://m.example/")})}), unsupported},
      {"over 11,000 bytes", answer_of({text_part(long_text, {url_citation(0, 2, "https://m.example/")})}), unsupported},
      {"http source", cited("http://m.example/"), unsupported},
      {"source with credentials", cited("https://user:pw@m.example/"), unsupported},
      {"span past the part", answer_of({text_part("PT", {url_citation(0, 3, "https://m.example/")})}), unsupported},
      {"empty span", answer_of({text_part("PT", {url_citation(1, 1, "https://m.example/")})}), unsupported},
  };
  for (const Case& c : cases) {
    const auto report = parse_research_response(c.answer, "c", "gpt");
    // Stops the test here, because the error below may be read only from a result that failed.
    ASSERT_FALSE(report) << c.name;
    EXPECT_EQ(report.error(), research_error(c.details)) << c.name;
  }
  // Exactly 11,000 bytes still pass, which together with the 11,001 above fixes the limit as
  // inclusive.
  EXPECT_TRUE(parse_research_response(
      answer_of({text_part(std::string(11'000, 'a'), {url_citation(0, 2, "https://m.example/")})}), "c", "gpt"));
}

// The table is checked against Node's URL reader as well (check_source_links.mjs).
TEST(ResearchSourceLinks, OnlyHttpsWithoutCredentialsOpensAndAsItWasChecked) {
  // The path comes from the build. If the file cannot be read, the parse throws and the test fails
  // rather than passing without cases.
  std::ifstream file(PARLUNE_SOURCE_LINKS);
  const auto cases = json::parse(file);
  // Guards against an emptied or shortened table, with which the loop would prove little.
  ASSERT_GT(cases.size(), 10u);
  for (const auto& c : cases) {
    const std::string link = c["link"];
    // A new launcher for each link, so its record holds what this link opened and nothing from
    // earlier ones.
    platform::RecordingLauncher launcher;
    const bool opened = research_open_source(link, launcher).has_value();
    // A null "opens" marks a link that must be refused. Otherwise it holds the exact text the
    // launcher must receive, which is compared instead of the link as written. The check and the
    // opening command have to agree on each entry.
    EXPECT_EQ(is_https_source_link(link), !c["opens"].is_null()) << link;
    EXPECT_EQ(opened, !c["opens"].is_null()) << link;
    const std::vector<std::string> expected =
        opened ? std::vector<std::string>{c["opens"].get<std::string>()} : std::vector<std::string>{};
    EXPECT_EQ(launcher.opened(), expected) << link;
  }
  EXPECT_TRUE(is_https_source_link("https://example.com/" + std::string(1980, 'a')));   // 2000 bytes
  EXPECT_FALSE(is_https_source_link("https://example.com/" + std::string(1981, 'a')));  // 2001 bytes
}

TEST(ResearchOpenSource, RefusalsAndLauncherFailuresHaveTheirTexts) {
  platform::RecordingLauncher launcher;
  EXPECT_EQ(research_open_source("https://user@example.com/", launcher),
            unexpected(research_error("Sumber harus berupa tautan HTTPS tanpa kredensial.")));
  // The launcher's own reason does not appear in the expected error; the user gets the fixed text
  // instead.
  launcher.fail_with("no browser");
  EXPECT_EQ(research_open_source("https://example.com/", launcher),
            unexpected(research_error("Browser tidak dapat dibuka.")));
}

// Runs the research command on the own-key route against a local fake server. Members are built in
// the order they are declared, and the app needs the server's origin, so the server must stay
// above it.
class CompanyResearch : public ::testing::Test {
 protected:
  // The key and the research state have to be in the app before a test calls the command. The
  // state is shared, not copied, so a test can change its limits while the app uses it.
  void SetUp() override {
    app.store_key(secrets::ProviderId::openAi, "sk-test");
    app.app->states().add(state);
    company = interviews::CompanyProfile{kCompanyId, "PT Maju", "Jakarta", "https://maju.example", "", "", "", "", {},
                                         "",         1,         1};
  }
  CommandAnswer research() { return app.call("company_research", {{"company", records::to_value(company)}}); }
  // Must be called before research(), since the server answers with what is scripted at that
  // moment.
  void answer_with(const std::string& body) { server.answer(test::kResponses, test::FakeAnswer{.pieces = {body}}); }

  test::FakeAiServer server;
  test::SettingsApp app{secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()}};
  std::shared_ptr<ResearchState> state = std::make_shared<ResearchState>();
  interviews::CompanyProfile company;
};

TEST_F(CompanyResearch, SendsOnlyTheCompanyAndReadsTheReport) {
  answer_with(good_answer().dump());
  const auto answered = research();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  const auto report = json::parse(answered.body);
  EXPECT_EQ(report["companyId"], kCompanyId);
  EXPECT_EQ(report["model"], "gpt-6-luna");
  EXPECT_EQ(report["citations"][0]["url"], "https://maju.example/about");

  const auto requests = server.requests(test::kResponses);
  // Stops before the first request is indexed if none arrived.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  const auto body = json::parse(requests[0].body);
  // The full list of members is compared, so adding one to the request fails here until the list
  // is extended on purpose.
  EXPECT_EQ(test::body_keys(requests[0]),
            (std::vector<std::string>{"input", "instructions", "max_output_tokens", "max_tool_calls", "model", "store",
                                      "tool_choice", "tools"}));
  // The input is JSON text inside a string and is compared character by character, so the order of
  // its members counts. The company's id is not sent, yet the report above carries it.
  EXPECT_EQ(body["input"], R"({"location":"Jakarta","name":"PT Maju","website":"https://maju.example"})");
  // Pins the instructions by length alone. An edit that changes their size needs a new number
  // here.
  EXPECT_EQ(body["instructions"].get<std::string>().size(), 623u);
  EXPECT_EQ(body["max_output_tokens"], 1400);
  EXPECT_EQ(body["max_tool_calls"], 2);
  // The scripted answer names no model, so the report's model has to be the one that was
  // requested.
  EXPECT_EQ(body["model"], report["model"]);
  EXPECT_EQ(body["store"], false);
  EXPECT_EQ(body["tool_choice"], "required");
  EXPECT_EQ(body["tools"], json::parse(R"([{"search_context_size":"low","type":"web_search"}])"));
  // The slot must be free once the reply is there, or the next research would be refused as a
  // second one.
  EXPECT_FALSE(state->running.lock()->has_value());
}

TEST_F(CompanyResearch, RefusalsAndBrokenAnswersHaveTheirTexts) {
  const std::string refused =
      "Layanan menolak riset. Periksa key, saldo, dan dukungan pencarian web pada model API utama. Impor riset dari AI "
      "lain tetap tersedia.";
  // A valid answer padded with a long extra member to an exact size.
  const auto sized = [](std::size_t bytes) {
    json answer = good_answer();
    answer["padding"] = "";
    // The size is taken with the empty member already in place, so adding the difference lands
    // exactly on the target. The target must not be smaller than this, because the unsigned
    // subtraction would wrap.
    const std::size_t bare = answer.dump().size();
    answer["padding"] = std::string(bytes - bare, 'x');
    return answer.dump();
  };
  // Answers 200 to GET and POST on any path, so a followed redirect would succeed and leave a
  // request in its record.
  test::HttpPeer elsewhere;
  elsewhere.get(".*", [](const test::PeerRequest&, httplib::Response& response) { response.status = 200; });
  elsewhere.post(".*", [](const test::PeerRequest&, httplib::Response& response) { response.status = 200; });

  server.answer(test::kResponses, test::status_answer(401));
  EXPECT_EQ(research(), research_refusal(refused));
  server.answer(test::kResponses, test::status_answer(429, {{"Retry-After", "5"}}));
  EXPECT_EQ(research(), research_refusal(refused));
  server.answer(test::kResponses, test::status_answer(302, {{"Location", elsewhere.url("/v1/responses")}}));
  EXPECT_EQ(research(), research_refusal(refused));
  // The redirect was not followed, so neither the company nor the key reached the other address.
  EXPECT_TRUE(elsewhere.requests().empty());

  // 256,000 bytes are the last accepted size and one more is refused.
  answer_with(sized(256'000));
  EXPECT_EQ(research().kind, CommandAnswer::Kind::Json);
  answer_with(sized(256'001));
  EXPECT_EQ(research(), research_refusal("Laporan riset melebihi batas ukuran."));
  // The same bytes announced by their length are refused by the head alone.
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {sized(256'001)}, .length = 256'001});
  EXPECT_EQ(research(), research_refusal("Laporan riset melebihi batas ukuran."));
  answer_with("not json");
  EXPECT_EQ(research(), research_refusal("Format laporan riset tidak dapat dibaca."));
  // The connection drops in the middle of the body. The text must report the interruption, not an
  // unreadable format, although the piece received is not valid JSON either.
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Drop});
  EXPECT_EQ(research(), research_refusal("Laporan riset terputus."));
}

TEST_F(CompanyResearch, AnUnusableServiceAddressHasItsText) {
  // Origins are given when an app is built, so a bad address needs an app of its own with its own
  // stored key.
  test::SettingsApp elsewhere{secrets::ProviderOrigins{"no address", "no address"}};
  elsewhere.store_key(secrets::ProviderId::openAi, "sk-test");
  elsewhere.app->states().add(state);
  EXPECT_EQ(elsewhere.call("company_research", {{"company", records::to_value(company)}}).body,
            research_refusal("Alamat layanan riset tidak valid.").body);
}

TEST_F(CompanyResearch, LimitsEndAHeldHeadOrBody) {
  // The head never comes within the request's limit.
  state->request_limit_ms = 300;
  test::HttpPeer silent;
  // The handler blocks before it returns, so the client does not even get a status line.
  silent.post(".*", [&](const test::PeerRequest&, httplib::Response&) { silent.hold(); });
  test::SettingsApp slow{secrets::ProviderOrigins{silent.origin(), silent.origin()}};
  slow.store_key(secrets::ProviderId::openAi, "sk-test");
  // Sharing the fixture's state gives this app the 300 ms request limit set above.
  slow.app->states().add(state);
  EXPECT_EQ(slow.call("company_research", {{"company", records::to_value(company)}}).body,
            research_refusal("Koneksi riset gagal atau melewati batas waktu.").body);

  // The body stops after its head, or never begins: the request's limit cuts it off.
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  EXPECT_EQ(research(), research_refusal("Laporan riset terputus."));
  server.answer(test::kResponses, test::FakeAnswer{.end = test::FakeAnswer::End::Hold});
  EXPECT_EQ(research(), research_refusal("Laporan riset terputus."));

  // The overall limit answers for the research.
  state->request_limit_ms = 90'000;
  // The request limit is raised to 90 seconds first, so the overall 300 ms surely end first. The
  // held body is the same as before, and only the text tells which limit ended it.
  state->limit_ms = 300;
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  EXPECT_EQ(research(), research_refusal("Riset melewati batas waktu."));
  EXPECT_FALSE(state->running.lock()->has_value());
}

// Follows the slot of the running research: a second start is refused, a cancel frees it, and a
// live session blocks a new start.
TEST_F(CompanyResearch, OneAtATimeCancelledAndRefusedDuringASession) {
  EXPECT_EQ(app.call("company_research_cancel").body, "null");  // nothing running: nothing changes
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  std::optional<CommandAnswer> first;
  std::thread running([&] { first = research(); });
  // Waits until the server holds the first answer open. Without this the second call could come
  // before the first had taken the slot.
  auto held = server.wait_for_held_stream();
  EXPECT_EQ(research(), research_refusal("Riset lain masih berjalan. Tunggu atau batalkan dahulu."));
  EXPECT_EQ(app.call("company_research_cancel").body, "null");
  // The first reply is written by the other thread, so it may be read only after the join.
  running.join();
  EXPECT_EQ(*first,
            research_refusal("Riset dibatalkan. Permintaan yang sudah terkirim mungkin tetap dikenai biaya layanan."));
  // A cancel ends the research that was running and must not carry over to the next one.
  answer_with(good_answer().dump());
  EXPECT_EQ(research().kind, CommandAnswer::Kind::Json);

  // Counted before the session starts, to show that the refusal comes without another request.
  const auto sent = server.requests(test::kResponses).size();
  auto receiver = app.start_session();
  EXPECT_EQ(research(), research_refusal("Akhiri sesi sebelum menjalankan riset perusahaan."));
  EXPECT_EQ(server.requests(test::kResponses).size(), sent);
}

// The own key is still stored here, but the managed route must fail for lack of an account rather
// than fall back to that key.
TEST_F(CompanyResearch, TheManagedRouteWithoutAnAccountSendsNothing) {
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":"managedPreview"}'))");
  EXPECT_EQ(json::parse(research().body)["messageId"], "error.account.Configuration");
  EXPECT_TRUE(server.requests(test::kResponses).empty());
}

// A model name is taken from the answer only if it is a string; a missing one or the number 5
// becomes "managed".
TEST(ManagedResearch, TheAnswerNamesItsModelOrIsManaged) {
  json answer = good_answer();
  EXPECT_EQ(read_managed_research(answer.dump(), "c")->model, "managed");
  answer["model"] = "gpt-5";
  EXPECT_EQ(read_managed_research(answer.dump(), "c")->model, "gpt-5");
  answer["model"] = 5;
  EXPECT_EQ(read_managed_research(answer.dump(), "c")->model, "managed");
  EXPECT_EQ(json::parse(records::to_json_text(read_managed_research("{", "c").error()))["details"],
            "Laporan riset tidak valid.");
  interviews::CompanyProfile company;
  company.name = "PT Maju";
  const auto body = json::parse(managed_research_body(company));
  EXPECT_EQ(body["companyName"], "PT Maju");
  EXPECT_TRUE(body["requestId"].is_string());
  // Each body gets a new request id, even when built from an empty company.
  EXPECT_NE(body["requestId"], json::parse(managed_research_body({}))["requestId"]);
}

TEST_F(CompanyResearch, TheShutdownEndsARunningResearch) {
  server.answer(test::kResponses, test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  std::optional<CommandAnswer> answered;
  std::thread running([&] { answered = research(); });
  auto held = server.wait_for_held_stream();
  // Runs the shutdown's cancellations as the app would. The held answer never finishes by itself,
  // so the expected text shows that one of them ended the research.
  for (const auto& cancel : lifecycle::shutdown_steps(*app.app).cancellations) cancel();
  running.join();
  EXPECT_EQ(*answered,
            research_refusal("Riset dibatalkan. Permintaan yang sudah terkirim mungkin tetap dikenai biaya layanan."));
}

// The same company, researched through the managed service as a signed-in user.
class ManagedCompanyResearch : protected test::WithManagedService, public CompanyResearch {
 protected:
  // The base setup comes first and also stores an own key, which lets the tests show that the
  // managed route leaves it unused.
  void SetUp() override {
    CompanyResearch::SetUp();
    app.app->states().add(account);
    app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":"managedPreview"}'))");
  }
  // {code, messageId, details} of a failed research.
  static json failure(const CommandAnswer& answer) {
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Failure) << answer.body;
    return json::parse(answer.body);
  }
  // Counts from the start of the test, not since the last call.
  std::size_t research_requests() const { return service.requests("/v1/ai/research").size(); }

  // Built from the service and the app's store, both members of base classes and therefore ready
  // before this initializer runs.
  std::shared_ptr<account::AccountState> account = test::signed_in_account(service, app.store);
};

TEST_F(ManagedCompanyResearch, SendsTheCompanyForTheSignedInUserAndReadsTheRelayedReport) {
  const auto answered = research();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  const auto report = json::parse(answered.body);
  EXPECT_EQ(report["companyId"], kCompanyId);
  EXPECT_EQ(report["model"], "gpt-6-luna");
  EXPECT_EQ(report["report"], "PT Maju membuat teh di Jakarta.");
  EXPECT_EQ(report["citations"][0]["url"], "https://maju.example/about");
  EXPECT_EQ(report["searchCalls"], 1);

  const auto sent = service.requests("/v1/ai/research");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The bearer is the access token the service issued last, not the stored provider key.
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + service.access_tokens().back());
  EXPECT_EQ(sent[0].header("X-Parlune-Policy"), "2026-11-03");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("X-Device-Id"), "");
  const auto body = json::parse(sent[0].body);
  // The company's id is missing from the request, so the id in the report above was added on the
  // app's side.
  EXPECT_EQ(test::body_keys(sent[0]), (std::vector<std::string>{"companyName", "location", "requestId", "website"}));
  EXPECT_EQ(body["companyName"], "PT Maju");
  EXPECT_EQ(body["location"], "Jakarta");
  EXPECT_EQ(body["website"], "https://maju.example");
  // Readiness first: the service's switches (again for research), then the consent.
  EXPECT_EQ(service.requests("/v1/config").size(), 2u);
  EXPECT_EQ(service.requests("/v1/community/privacy").size(), 1u);
  EXPECT_TRUE(server.requests(test::kResponses).empty());  // never the own key's service

  ASSERT_EQ(research().kind, CommandAnswer::Kind::Json);
  EXPECT_NE(json::parse(service.requests("/v1/ai/research")[1].body)["requestId"], body["requestId"]);
  EXPECT_FALSE(state->running.lock()->has_value());
}

TEST_F(ManagedCompanyResearch, TheServiceMustOfferResearchToASignedInConsentingUser) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    json expected;
  };
  // Signing out stays last, because the loop restores the service's state but not the cleared
  // session.
  const std::vector<Case> cases = {
      {"research switched off",
       [&] { service.state().capabilities["researchEnabled"] = false; },
       {{"code", "BadResponse"},
        {"messageId", "error.bad_response"},
        {"details",
         "Riset web belum tersedia untuk model layanan ini. Impor riset dari AI lain tetap bisa digunakan."}}},
      {"AI switched off",
       [&] { service.state().capabilities["aiEnabled"] = false; },
       {{"code", "ManagedUnavailable"},
        {"messageId", "error.internal"},
        {"details", "Layanan AI langganan belum diaktifkan oleh pengelola."}}},
      {"consent not given",
       [&] { service.state().privacy["accepted"] = false; },
       {{"code", "PolicyRequired"}, {"messageId", "error.account.PolicyRequired"}}},
      {"signed out",
       [&] {
         // The account lock lasts until this function returns, so it is released before the
         // research starts.
         auto held = account::lock_account(*account);
         ASSERT_TRUE(held);
         ASSERT_TRUE(account::clear_stored_session(**held));
       },
       {{"code", "SignedOut"}, {"messageId", "error.account.SignedOut"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = service.state();
    c.arrange();
    // The whole error is compared, so the cases listed without details must come back without
    // them.
    EXPECT_EQ(failure(research()), c.expected);
    // Nothing may reach the research address, which shows that these checks come before the
    // company is sent.
    EXPECT_EQ(research_requests(), 0u);
    service.state() = saved;
  }
}

TEST_F(ManagedCompanyResearch, RefusalsCapsAndBrokenAnswersHaveTheirTexts) {
  const auto bad = [](const std::string& details) {
    return json{{"code", "BadResponse"}, {"messageId", "error.bad_response"}, {"details", details}};
  };
  // The service's answer padded with a long extra member to an exact size.
  const auto sized = [](std::size_t bytes) {
    json answer = test::default_research_answer();
    answer["padding"] = "";
    const std::size_t bare = answer.dump().size();
    answer["padding"] = std::string(bytes - bare, 'x');
    return answer.dump();
  };
  // Hides the fixture's function of the same name and scripts the managed service instead of the
  // own-key server.
  const auto answer_with = [&](test::FakeAnswer answer) { service.answer("/v1/ai/research", std::move(answer)); };

  answer_with(test::FakeAnswer{.pieces = {sized(256'000)}});
  EXPECT_EQ(research().kind, CommandAnswer::Kind::Json);
  // The limit equals that of the own-key route, but the code and the text differ.
  answer_with(test::FakeAnswer{.pieces = {sized(256'001)}});
  EXPECT_EQ(failure(research()), bad("Laporan riset terlalu panjang."));
  answer_with(test::FakeAnswer{.pieces = {"not json"}});
  EXPECT_EQ(failure(research()), bad("Laporan riset tidak valid."));
  answer_with(test::managed_error(401, "UNAUTHORIZED"));
  EXPECT_EQ(failure(research()), (json{{"code", "Unauthorized"}, {"messageId", "error.unauthorized"}}));
  answer_with(test::managed_error(503, "AI_DISABLED"));
  EXPECT_EQ(failure(research()), bad("Layanan AI langganan belum tersedia. Hubungi pengelola."));
  answer_with(test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Drop});
  EXPECT_EQ(failure(research()),
            (json{{"code", "Network"}, {"messageId", "error.network"}, {"details", "Laporan riset terputus."}}));

  // A relayed answer passes the same completeness check as a direct one and gets the same text.
  json incomplete = test::default_research_answer();
  incomplete["status"] = "incomplete";
  answer_with(test::json_answer(incomplete));
  EXPECT_EQ(research(), research_refusal("Riset belum menghasilkan laporan lengkap. Coba kembali atau gunakan impor "
                                         "dari AI lain."));
  json unnamed = test::default_research_answer();
  unnamed.erase("model");
  answer_with(test::json_answer(unnamed));
  EXPECT_EQ(json::parse(research().body)["model"], "managed");
  EXPECT_FALSE(state->running.lock()->has_value());
}

TEST_F(ManagedCompanyResearch, ACancelledOrTimedOutResearchDropsItsHeldAnswer) {
  service.answer("/v1/ai/research", test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  std::optional<CommandAnswer> first;
  std::thread running([&] { first = research(); });
  // The cancel below must meet a research that is already waiting for its body, or it would change
  // nothing.
  auto held = service.scripted().wait_for_held_stream();
  EXPECT_EQ(app.call("company_research_cancel").body, "null");
  running.join();
  EXPECT_EQ(*first,
            research_refusal("Riset dibatalkan. Permintaan yang sudah terkirim mungkin tetap dikenai biaya layanan."));

  state->limit_ms = 300;
  service.answer("/v1/ai/research", test::FakeAnswer{.pieces = {R"({"status":)"}, .end = test::FakeAnswer::End::Hold});
  EXPECT_EQ(research(), research_refusal("Riset melewati batas waktu."));
  // Without a longer limit this last research would have only 300 ms. No answer is scripted for
  // it, so it also shows that the held one is not served again.
  state->limit_ms = 95'000;
  EXPECT_EQ(research().kind, CommandAnswer::Kind::Json);
}

}  // namespace
}  // namespace parlune::research
