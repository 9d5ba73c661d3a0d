// The AI update of a stored session through the real parlune_test_host: the
// session seeded into the host's file between two starts, the key typed into
// the scripted prompt, the AI played by a loopback server named through the
// environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/sqlite/connection.h"
#include "host_process.h"
#include "support/fake_ai_server.h"
#include "support/temp_database.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// A finished meeting with two turns and no meeting items, so any item found later must come from
// the update.
constexpr const char* kSeed =
    "INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES ('p', 'Ana', 'Engineer', 1, 1);"
    "INSERT INTO sessions (id, profile_id, title, save_transcript, started_at, ended_at) "
    "VALUES ('s', 'p', 'Rapat', 1, 1000, 5000);"
    "INSERT INTO session_context (session_id, mode, company_name, assistant_json) "
    "VALUES ('s', '\"meeting\"', '', '{\"mode\":\"meeting\"}');"
    "INSERT INTO messages (session_id, turn_seq, role, content, created_at) "
    "VALUES ('s', 1, 'interviewer', 'Rilis beta tanggal 15.', 1000), ('s', 2, 'candidate', 'Saya kirim deck.', 1001);";

TEST(TestHostHistory, AStoredMeetingIsSummarisedAgain) {
  test::TempFolder data;
  {
    // The first start is there to create the database and its tables; it has to stop before the
    // rows are inserted from outside.
    HostProcess first(data.path());
    ASSERT_TRUE(first.started()) << first.output();
    first.stop();
  }
  {
    // The scope closes this connection before the second host opens the same file.
    auto side = db::Connection::open(data.path() / "mirtoai.db", db::Connection::Access::ReadWrite);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side->execute_batch(kSeed));
  }
  test::FakeAiServer ai;
  ai.answer_always("/v1/models", test::json_answer({{"data", json::array()}}));
  // The reply carries both a summary and one action item that refers to turn 2. The checks below
  // expect the item to be stored, not just the text.
  ai.answer(test::kResponses,
            test::sse_answer({test::responses_delta("<script>Beta pindah ke tanggal 15 [T1].</script><meeting_items>"
                                                    R"([{"kind":"action","text":"Kirim deck","owner":"Saya",)"
                                                    R"("dueDate":"","references":[2]}]</meeting_items>)"),
                              test::responses_completed()}));
  // Must be set before the second host starts, since a process takes its environment at launch.
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
  HostProcess host(data.path());
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(client.Post("/invoke/secret_configure", json{{"provider", "openAi"}}.dump(), "application/json")->status,
            200);

  // The request says "interview" while the stored session is a meeting; the item found below shows
  // that the reply was still read as a meeting's.
  auto updated = client.Post("/invoke/history_regenerate", json{{"sessionId", "s"}, {"purpose", "interview"}}.dump(),
                             "application/json");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->status, 200) << updated->body;
  EXPECT_EQ(updated->body, "null");
  auto details = client.Post("/invoke/session_details", json{{"sessionId", "s"}}.dump(), "application/json");
  ASSERT_TRUE(details);
  const auto items = json::parse(details->body)["items"];
  ASSERT_EQ(items.size(), 1u) << details->body;
  EXPECT_EQ(items[0]["text"], "Kirim deck");
  // An item made by the AI starts out unreviewed.
  EXPECT_EQ(items[0]["reviewed"], false);
  auto messages = client.Post("/invoke/session_messages", json{{"sessionId", "s"}}.dump(), "application/json");
  ASSERT_TRUE(messages);
  const auto last = json::parse(messages->body).back();
  EXPECT_EQ(last["provider"], "Pembaruan eksplisit");
  // The new message joins the last stored turn, 2, and does not open a turn 3.
  EXPECT_EQ(last["turnSeq"], 2);
  // Checks what was really sent to the AI: the stored turns in order, each numbered the way the
  // reply's [T1] mark and its references count them.
  const std::string sent = json::parse(ai.requests(test::kResponses).at(0).body)["input"][0]["content"];
  EXPECT_NE(sent.find("[T1] interviewer: Rilis beta tanggal 15.\n[T2] candidate: Saya kirim deck."), std::string::npos);

  // With no update running, a cancel still succeeds and returns null.
  auto idle = client.Post("/invoke/history_cancel", "{}", "application/json");
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->body, "null");
}

}  // namespace
}  // namespace parlune::host
