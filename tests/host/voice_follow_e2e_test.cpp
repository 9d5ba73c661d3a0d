// Voice following through the real test host: the overlay's job listens on a
// scripted microphone with the generated Whisper model, answers "busy" beside
// itself, and ends with null when stopped by another spelling of its id, by
// docking the overlay, or by the host's stop signal.
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "db/repo.h"
#include "db/settings.h"
#include "event_reader.h"
#include "host_process.h"
#include "support/file_bytes.h"
#include "support/speech.h"
#include "support/temp_dir.h"
#include "support/tiny_whisper_model.h"

namespace parlune::host {
namespace {

// The stop request below writes the same id in capitals and within braces, and it must still find
// this job.
constexpr const char* kJob = "0f8fad5b-d9cb-469f-a165-70867728950e";
// Tells the host that the call comes from the overlay. Without this header the follow command is
// refused.
const httplib::Headers kOverlay{{"X-Parlune-Window", "overlay"}};

// The channel's name goes in under "__channel", and messages sent to it come back as events named
// "channel:" plus that name.
nlohmann::json follow_body(const std::string& id, const std::string& channel) {
  return {{"id", id}, {"events", {{"__channel", channel}}}};
}

// Waits for the first message of a channel on the event stream.
std::optional<nlohmann::json> first_message(EventReader& events, const std::string& channel) {
  // One deadline for the whole wait. Events of other kinds are read and dropped, so they cannot be
  // looked for afterwards.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (auto frame = events.next_before(deadline)) {
    if ((*frame)["event"] == "channel:" + channel) return (*frame)["payload"];
  }
  return std::nullopt;
}

TEST(VoiceFollowThroughTheHost, ListensUntilStoppedOrDocked) {
  test::TempDir folder;
  {
    // The mode is written straight into the file the host will open. The block closes this
    // connection before the host starts on the same folder.
    auto repo = db::open_database(folder.path() / "mirtoai.db");
    ASSERT_TRUE(repo);
    ASSERT_TRUE(db::set_setting(*repo, "assistant_config", R"({"mode":"teleprompter"})"));
  }
  HostProcess host(folder.path());
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  client.set_read_timeout(std::chrono::seconds(60));
  // The small generated model is registered under the name "base", so the job has a model to load
  // without a download.
  EXPECT_EQ(
      client
          .Post("/test/local-model",
                nlohmann::json{{"model", "base"}, {"path", test::tiny_whisper_model_file()}}.dump(), "application/json")
          ->status,
      204);
  const auto speech = folder.path() / "speech.wav";
  ASSERT_TRUE(test::speak_to_wav("Saya siap membaca naskah ini", speech, 16'000, 1));
  EXPECT_EQ(client.Post("/test/audio/mic?name=Mic", test::read_file(speech), "audio/wav")->status, 204);
  ASSERT_EQ(client.Post("/invoke/show_overlay", "{}", "application/json")->status, 200);
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());

  // From the settings window the microphone stays closed.
  auto refused = client.Post("/invoke/teleprompter_voice_follow", follow_body(kJob, "1").dump(), "application/json");
  EXPECT_EQ(refused->status, 422);
  EXPECT_EQ(nlohmann::json::parse(refused->body)["messageId"], "error.voiceFollow.unavailable");

  // The follow call answers only when its job ends, so it runs on a thread and a client of its own
  // while the test goes on using the first client.
  auto listening = std::async(std::launch::async, [&] {
    auto caller = host.client();
    caller.set_read_timeout(std::chrono::seconds(60));
    return caller.Post("/invoke/teleprompter_voice_follow", kOverlay, follow_body(kJob, "2").dump(),
                       "application/json");
  });
  // The opening message shows that the job is running. Without this wait the second call could get
  // in first, and the busy check would depend on timing.
  const auto opened = first_message(events, "2");
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)["message"], nullptr);
  // Another id on another channel, so the refusal comes from the running job and not from a
  // repeated id.
  auto second = client.Post("/invoke/teleprompter_voice_follow", kOverlay,
                            follow_body("6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b", "3").dump(), "application/json");
  EXPECT_EQ(nlohmann::json::parse(second->body)["messageId"], "error.voiceFollow.busy");
  EXPECT_EQ(client
                .Post("/invoke/teleprompter_voice_stop", kOverlay,
                      R"({"id": "{0F8FAD5B-D9CB-469F-A165-70867728950E}"})", "application/json")
                ->status,
            200);
  // Waits for the answer of the stopped call. If the job did not end, the 60 second read timeout
  // would still end the wait and the assertion would fail.
  auto stopped = listening.get();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->status, 200) << stopped->body;
  EXPECT_EQ(stopped->body, "null");

  // The id is used again, which also shows that a stopped job leaves it free. Channel "4" is new,
  // so a late message of the first job cannot be taken for this one's.
  auto docked = std::async(std::launch::async, [&] {
    auto caller = host.client();
    caller.set_read_timeout(std::chrono::seconds(60));
    return caller.Post("/invoke/teleprompter_voice_follow", kOverlay, follow_body(kJob, "4").dump(),
                       "application/json");
  });
  ASSERT_TRUE(first_message(events, "4"));
  EXPECT_EQ(client.Post("/invoke/set_overlay_docked", R"({"docked": true})", "application/json")->status, 200);
  auto ended = docked.get();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->body, "null");

  // A stop signal while it listens: the orderly shutdown ends the job, which
  // answers, and the host exits.
  ASSERT_EQ(client.Post("/invoke/set_overlay_docked", R"({"docked": false})", "application/json")->status, 200);
  auto at_exit = std::async(std::launch::async, [&] {
    auto caller = host.client();
    caller.set_read_timeout(std::chrono::seconds(60));
    return caller.Post("/invoke/teleprompter_voice_follow", kOverlay, follow_body(kJob, "5").dump(),
                       "application/json");
  });
  ASSERT_TRUE(first_message(events, "5"));
  // The stop comes before the wait for the answer, because only the shutdown ends this job. The
  // other way round, the test would sit there until the read timeout.
  EXPECT_EQ(host.stop(), 0) << host.output();
  auto last = at_exit.get();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body, "null");
}

}  // namespace
}  // namespace parlune::host
