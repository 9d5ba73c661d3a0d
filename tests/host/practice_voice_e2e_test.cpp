// The interviewer's voice through the real test host: the practice window asks
// for a question, the realtime session is played by the scripted WebSocket
// peer named through the environment, and the WAV comes back as raw bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "host_process.h"
#include "support/key_provider.h"
#include "support/realtime_peer.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

// Plays one spoken question from the practice window to a scripted realtime session and back. The
// script fixes the order: the peer waits for session.update, confirms it, waits for
// response.create, then sends six bytes of audio and the completed response. The test checks both
// ends, the WAV returned by the host and the messages the peer received.
TEST(PracticeVoiceThroughTheHost, TheRealtimeSessionReadsAnIndonesianQuestion) {
  test::KeyProvider keys;
  test::RealtimePeer realtime(
      nlohmann::json::array({{{"await", "session.update"}},
                             {{"send", {{"type", "session.updated"}}}},
                             {{"await", "response.create"}},
                             {{"audio", 6}},
                             {{"send", {{"type", "response.done"}, {"response", {{"status", "completed"}}}}}}}));
  test::TempDir files;
  const auto ca = files.path() / "ca.pem";
  // The temporary stream closes at the end of this statement, so the certificate is fully written
  // before the host is pointed at it.
  std::ofstream(ca) << realtime.ca_pem();
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", keys.origins().openai.c_str(), 1);
  setenv("PARLUNE_TEST_OPENAI_REALTIME_ORIGIN", realtime.origin().c_str(), 1);
  setenv("PARLUNE_TEST_CA_FILE", ca.c_str(), 1);
  setenv("PARLUNE_TEST_SHOW_PRACTICE", "", 1);
  HostProcess host;
  for (const char* name : {"PARLUNE_TEST_OPENAI_ORIGIN", "PARLUNE_TEST_OPENAI_REALTIME_ORIGIN", "PARLUNE_TEST_CA_FILE",
                           "PARLUNE_TEST_SHOW_PRACTICE"}) {
    unsetenv(name);
  }
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  client.set_read_timeout(std::chrono::seconds(30));
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(client.Post("/invoke/secret_configure", R"({"provider":"openAi"})", "application/json")->status, 200);

  const auto spoken = client.Post("/invoke/practice_voice", {{"X-Parlune-Window", "practice"}},
                                  R"({"language":"id","question":"  Apa kabar?  "})", "application/json");
  ASSERT_TRUE(spoken);
  ASSERT_EQ(spoken->status, 200) << spoken->body;
  EXPECT_EQ(spoken->get_header_value("Content-Type"), "application/octet-stream");
  // A 44-byte WAV header and the six bytes of audio from the script: 44 + 6 = 50.
  ASSERT_EQ(spoken->body.size(), 50u);
  EXPECT_EQ(spoken->body.substr(0, 4), "RIFF");

  const auto got = realtime.next_connection();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->headers.back(), (std::pair<std::string, std::string>{"Authorization", "Bearer sk-typed"}));
  // The two messages the script waited for, so index 1 is response.create.
  ASSERT_EQ(got->texts.size(), 2u);
  EXPECT_NE(got->texts[1].find(R"(Bahasa Indonesia. )"), std::string::npos);
  // The spaces around the question are gone. The search runs on raw JSON text, where the quotes
  // around it are still escaped.
  EXPECT_NE(got->texts[1].find(R"(Text: \"Apa kabar?\")"), std::string::npos) << got->texts[1];
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
