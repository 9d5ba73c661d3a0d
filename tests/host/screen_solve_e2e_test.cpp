// A screen solve through the real parlune_test_host: a running session on a
// silent loopback device, a scripted screen, the loopback fake as OpenAI, the
// answer read from GET /events and the stored row read back with sqlite3.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "ai/prompt/screen_solve_prompt.h"
#include "base/base64.h"
#include "event_reader.h"
#include "host_process.h"
#include "platform/memory/memory_screen.h"
#include "support/fake_ai_server.h"
#include "support/process.h"
#include "support/screen_images.h"
#include "support/temp_dir.h"
#include "vision/png_encoder.h"

namespace parlune::host {
namespace {

using namespace std::chrono_literals;

// Makes 120 seconds of 16 kHz mono silence, which is 120 x 16000 x 2 = 3,840,000 bytes of samples.
// An empty string means that sox could not be run or failed, and the caller asserts against it.
std::string silent_wav(const test::TempDir& folder) {
  const auto path = folder.path() / "silence.wav";
  if (!test::run_program({"sox", "-n", "-r", "16000", "-c", "1", "-b", "16", path.string(), "trim", "0", "120"})) {
    return {};
  }
  return test::read_file(path);
}

// Describes one primary monitor with id 1 whose size is taken from the frame, since the host
// refuses a PNG of another size. The braces around the monitor make it a list of one, while the
// cursor's pairs become an object.
std::string screen_body(const platform::RgbaImage& frame) {
  const auto png = vision::encode_png(frame);
  nlohmann::json monitor = {{"id", 1},
                            {"name", "Test Display"},
                            {"x", 0},
                            {"y", 0},
                            {"width", frame.width},
                            {"height", frame.height},
                            {"primary", true},
                            {"png", base::base64_encode(*png)}};
  return nlohmann::json{{"monitors", {monitor}}, {"cursor", {{"x", 10}, {"y", 10}}}}.dump();
}

// The file inside the input_image of a /v1/responses body, and the body itself.
std::optional<std::string> sent_image(const nlohmann::json& body) {
  for (const auto& message : body["input"]) {
    // Content may also be plain text, which has no parts to search.
    if (!message["content"].is_array()) continue;
    for (const auto& part : message["content"]) {
      if (part["type"] != "input_image") continue;
      // Checked here so that both pictures the test looks at are covered.
      EXPECT_EQ(part["detail"], "high");
      const std::string url = part["image_url"];
      // The picture is a data URL, and what follows its first comma is the Base64 text.
      const auto comma = url.find(',');
      test::TempDir folder;
      test::write_file(folder.path() / "b64", url.substr(comma + 1));
      // The system's base64 program decodes the text, so the check does not lean on the project's
      // own Base64 code. The folder only has to live until the output is read.
      return test::program_output({"base64", "-d", (folder.path() / "b64").string()});
    }
  }
  return std::nullopt;
}

TEST(TestHostScreenSolve, TheScreenGoesToTheVisionModelAndTheAnswerStreamsAndIsStored) {
  test::FakeAiServer fake;
  // An empty model list is enough for the request that checks a key. Other paths without an answer
  // of their own get 500, so an unexpected call does not pass for a success.
  fake.otherwise([](const test::PeerRequest& request, httplib::Response& response) {
    if (request.path.ends_with("/v1/models")) {
      response.set_content(R"({"object":"list","data":[]})", "application/json");
    } else {
      response.status = 500;
    }
  });
  fake.answer_always(test::kResponses,
                     test::sse_answer({test::responses_delta("<script>print(1)"), test::responses_delta("</script>"),
                                       test::responses_completed(90, 8)}));
  test::TempDir scratch;
  const auto wav = silent_wav(scratch);
  ASSERT_FALSE(wav.empty());
  // The host process inherits the variable when it is started, so it must be set before
  // HostProcess is built. It is removed right after, which keeps it from hosts that later tests
  // start.
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", fake.openai_origin().c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  ASSERT_TRUE(host.started());
  auto client = host.client();
  // Opened before the first command, so that the events of the solve are there to be read later.
  EventReader events(host.port(), host.token());
  // Gives the status and the parsed body. Status 0 stands for no response at all, which then fails
  // the comparison with 200 instead of dereferencing an empty result.
  auto invoke = [&](const std::string& name, const nlohmann::json& arguments = nlohmann::json::object()) {
    auto response = client.Post("/invoke/" + name, arguments.dump(), "application/json");
    return response ? std::pair{response->status, nlohmann::json::parse(response->body, nullptr, false)}
                    : std::pair{0, nlohmann::json()};
  };
  // Reads the stream forward and drops each frame that does not match, so calls must follow the
  // order in which the events arrive: asking for generationCompleted first would swallow the token
  // deltas. The 60 seconds cover the whole search, not each frame.
  auto until = [&](const std::string& type, const std::string& request_id) -> std::optional<nlohmann::json> {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (auto frame = events.next_before(deadline)) {
      const auto& payload = (*frame)["payload"];
      if ((*frame)["event"] == "copilot-event" && payload["type"] == type &&
          payload["payload"].value("requestId", "") == request_id) {
        return payload["payload"];
      }
    }
    return std::nullopt;
  };

  // The order matters: the prompt must hold a key before secret_configure asks for one, and the
  // loopback device must have its audio before the session starts listening.
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(invoke("secret_configure", {{"provider", "openAi"}}).first, 200);
  ASSERT_EQ(client.Post("/test/audio/loopback?name=Speakers", wav, "audio/wav")->status, 204);
  ASSERT_EQ(invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}}).first, 200);

  const auto frame = platform::memory::gradient_frame(1280, 720);
  ASSERT_EQ(client.Post("/test/screen", screen_body(frame), "application/json")->status, 204);
  const auto solved = invoke("solve_screen");
  ASSERT_EQ(solved.first, 200) << solved.second;
  // The command answers with the request's id while the work goes on, and the id picks this
  // solve's events out of the stream.
  const std::string id = solved.second;
  const auto started = until("generationStarted", id);
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)["mode"], "vision");
  EXPECT_EQ((*started)["provider"], "OpenAI");
  ASSERT_TRUE(until("tokenDelta", id));
  ASSERT_TRUE(until("generationCompleted", id));

  const auto requests = fake.requests(test::kResponses);
  // Exactly one request also shows that the solve was not sent twice.
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["model"], "gpt-6.1-sol");
  // The expected text comes from the prompt function itself, so the test fixes its two arguments
  // and not the wording of the rule.
  EXPECT_EQ(body["instructions"], ai::append_prose_punctuation_rule("Python", "English"));
  EXPECT_EQ(body["max_output_tokens"], 1500);
  EXPECT_EQ(body["reasoning"]["effort"], "low");
  EXPECT_NE(requests[0].body.find("Solve the problem shown in the screenshot."), std::string::npos);
  const auto png = sent_image(body);
  ASSERT_TRUE(png);
  auto decoded = test::decode_png(*png);
  ASSERT_TRUE(decoded);
  // At 1280 x 720 the picture travels as PNG without scaling, and PNG is lossless, so the pixels
  // can be compared exactly.
  EXPECT_TRUE(*decoded == frame);
  EXPECT_EQ(client.Get("/test/screen")->body, R"({"captured":[1]})");

  // A 4K monitor arrives as a 2048 x 1152 JPEG; an unknown monitor gives its text.
  std::this_thread::sleep_for(1600ms);  // the throttle's interval
  // The new script takes the place of the small screen. 3840 x 2160 shrinks by 2048 / 3840, and
  // 2160 x 2048 / 3840 = 1152, so the shape stays 16:9.
  ASSERT_EQ(client.Post("/test/screen", screen_body(platform::memory::gradient_frame(3840, 2160)), "application/json")
                ->status,
            204);
  const auto large = invoke("solve_screen", {{"monitor", 1}});
  ASSERT_EQ(large.first, 200) << large.second;
  ASSERT_TRUE(until("generationCompleted", large.second.get<std::string>()));
  // The fake keeps the first solve's request at index 0, so the large picture is in index 1.
  const auto jpeg = sent_image(nlohmann::json::parse(fake.requests(test::kResponses).at(1).body));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(test::identify(*jpeg), "JPEG 2048 1152 85");
  // A second pause, so that the answer below comes from the monitor lookup and not from the
  // throttle.
  std::this_thread::sleep_for(1600ms);
  const auto missing = invoke("solve_screen", {{"monitor", 7}});
  EXPECT_EQ(missing.first, 422);
  EXPECT_EQ(missing.second, (nlohmann::json{{"code", "CaptureFailed"},
                                            {"messageId", "error.CaptureFailed"},
                                            {"details", "Failed to capture screen: Monitor with id 7 not found"}}));

  ASSERT_EQ(invoke("stop_session").first, 200);
  // The two deltas of each answer are stored joined, as one row. There are two rows for three
  // calls because the failed capture leaves none. The sqlite3 program puts "|" between columns.
  EXPECT_EQ(test::program_output({"sqlite3", (host.data_folder() / "mirtoai.db").string(),
                                  "SELECT role, content FROM messages ORDER BY id"}),
            "vision|<script>print(1)</script>\nvision|<script>print(1)</script>\n");
  EXPECT_EQ(host.stop(), 0) << host.output();
}

TEST(TestHostScreenSolve, TheScreenScriptIsCheckedAndWithoutASessionTheKeyComesFirst) {
  HostProcess host;
  ASSERT_TRUE(host.started());
  auto client = host.client();
  struct Case {
    const char* body;
    int status;
  };
  // The cases sit close to the limits: 16385 is one above the longest side, and "AAAA" is one byte
  // short of a 1 x 1 picture while "AAAAAA==" fits it. An empty monitor list is valid. In the case
  // with "fail" the monitor is fine and the cursor without y is what gets refused.
  const Case cases[] = {
      {R"({"monitors": []})", 204},
      {R"({"monitors": [{"id": 1, "width": 0, "height": 5}]})", 400},
      {R"({"monitors": [{"id": 1, "width": 16385, "height": 5}]})", 400},
      {R"({"monitors": [{"id": 1, "width": 4, "height": 4}, {"id": 1, "width": 4, "height": 4}]})", 400},
      {R"({"monitors": [{"id": 1, "width": 1, "height": 1, "rgba": "AAAA"}]})", 400},
      {R"({"monitors": [{"id": 1, "width": 1, "height": 1, "rgba": "AAAAAA=="}], "cursor": null})", 204},
      {R"({"monitors": [{"id": 2, "width": 4, "height": 4, "fail": "no"}], "cursor": {"x": 1}})", 400},
      {R"([])", 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(client.Post("/test/screen", c.body, "application/json")->status, c.status) << c.body;
  // No key was ever configured in this host. The empty captured list below shows that the solve
  // stops at the key before it takes a picture.
  const auto solved = client.Post("/invoke/solve_screen", "{}", "application/json");
  EXPECT_EQ(solved->status, 422);
  EXPECT_EQ(nlohmann::json::parse(solved->body)["code"], "NoVisionKey");
  EXPECT_EQ(client.Get("/test/screen")->body, R"({"captured":[]})");
  EXPECT_EQ(host.stop(), 0);
}

}  // namespace
}  // namespace parlune::host
