// The practice room over the maker's managed service: the readiness check,
// the answers stream read as one document, the transcription of a recording.
#include <gtest/gtest.h>

#include <thread>

#include "account/account_error.h"
#include "account/account_session.h"
#include "account/account_state.h"
#include "assistant/config_store.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "platform/memory/audio_devices.h"
#include "practice/ai_commands.h"
#include "practice/follow_up.h"
#include "practice/practice_caller.h"
#include "practice/practice_peers.h"
#include "practice/record_command.h"
#include "records/codec.h"
#include "rt/clock.h"
#include "support/fake_managed_service.h"
#include "support/manual_clock.h"

namespace parlune::practice {
namespace {

constexpr std::string_view kAnswers = "/v1/ai/answers";

// The fixture switches the stored access mode to managedPreview and starts signed out, so a test
// that needs an account calls sign_in() first. The base PracticePeers is built before the members
// here, and the constructor body runs last, when the database, the app and the account all exist.
class ManagedPractice : public ::testing::Test, protected PracticePeers {
 protected:
  ManagedPractice() {
    // context() hands over the app and not the account, so the account has to be among the app's
    // states for the commands to find it.
    app->states().add(account);
    EXPECT_TRUE(
        db::set_setting(db.repo(), std::string(assistant::kAssistantConfigKey), R"({"accessMode":"managedPreview"})"));
  }
  // The lock is held while the session is accepted and is released on return. An ASSERT in a
  // helper leaves just the helper: a failed sign-in is reported, but the calling test runs on.
  void sign_in() {
    auto held = account::lock_account(*account);
    ASSERT_TRUE(held);
    auto answer = records::from_value<account::AuthSession>(service.auth_session("user@example.com"));
    ASSERT_TRUE(answer);
    ASSERT_TRUE(account::accept_auth_session(**held, *answer));
  }
  PracticeAiContext context() { return PracticeAiContext{work, db.repo(), *app, groq}; }
  auto follow_up(const std::vector<PracticeTurn>& turns) {
    return practice_follow_up(kPractice, "en", "general", turns, {}, context());
  }

  test::FakeManagedService service;
  // Declared after service because its settings are built from it, and members are initialised in
  // the order of declaration.
  std::shared_ptr<account::AccountState> account = std::make_shared<account::AccountState>(test::managed_settings(
      service, std::make_shared<platform::MemoryCredentialStore>(), std::make_shared<testing::ManualWallClock>()));
  const std::vector<PracticeTurn> one_turn = {{"Q?", "A.", std::nullopt}};
};

TEST_F(ManagedPractice, AFollowUpThroughTheAnswersStream) {
  sign_in();
  // The pieces break inside the JSON object and have blank lines around it. No piece parses alone;
  // joined they give {"question":"Which metric?"}, so the answer can be read only once the stream
  // has ended.
  service.state().answer_pieces = {"\n\n{\"question\":", "\"Which metric?\"}", "\n "};
  // A thousand letters, of which the request below carries the first 900.
  const std::vector<PracticeTurn> turns = {{"Why us?", std::string(1000, 'a'), std::nullopt}};
  auto asked = follow_up(turns);
  ASSERT_TRUE(asked) << lib::app_error_text(asked.error());
  EXPECT_EQ(*asked, "Which metric?");

  const auto sent = nlohmann::json::parse(service.requests(kAnswers).at(0).body);
  EXPECT_EQ(sent["instructions"], practice_system_prompt("English", kFollowUpTask));
  ASSERT_EQ(sent["messages"].size(), 1u);
  EXPECT_EQ(sent["messages"][0]["role"], "user");
  // The message content is a string that itself holds JSON, hence the second parse.
  const auto document = nlohmann::json::parse(sent["messages"][0]["content"].get<std::string>());
  EXPECT_EQ(document["turns"][0]["answer"], std::string(900, 'a'));
  EXPECT_FALSE(sent.contains("model"));
  EXPECT_TRUE(server.requests(test::kGroqChatCompletions).empty()) << "the own key is never used";
  // An empty slot means the job's guard was released, so the next practice command can start.
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(ManagedPractice, AFencedAnswerIsRefusedAndNothingFallsBack) {
  sign_in();
  // The text inside the fence would parse, but the fence makes the whole stream something other
  // than one JSON document.
  service.state().answer_pieces = {"```json\n{\"question\":null}\n```"};
  const auto invalid = lib::map_provider_error(ai::ProviderError::bad_response("Invalid interview response"));
  EXPECT_EQ(follow_up(one_turn).error(), invalid);
  // Feedback answers with its own error, while the follow-up and the questions pass on the mapped
  // provider error.
  EXPECT_EQ(practice_feedback(kPractice, one_turn, "en", context()).error(), lib::practice_error("feedback"));
  // The own key's standard questions are not the managed route's answer.
  const PracticeSetup setup{"en", "general", "Engineer", "Acme", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(practice_questions(kPractice, setup, {"Picked?"}, context()).error(), invalid);

  service.state().answer_pieces = {"{\"questions\":[\"One?\",\"Two?\",\"Three?\"]}"};
  auto set = practice_questions(kPractice, setup, {"Picked?"}, context());
  ASSERT_TRUE(set) << lib::app_error_text(set.error());
  // The picked question comes first and the three generated ones follow in their order: 1 + 3 = 4.
  EXPECT_EQ(set->questions, (std::vector<std::string>{"Picked?", "One?", "Two?", "Three?"}));
}

// The three refusals build on each other without a reset. In the last step the policy is still not
// accepted, yet the disabled service is reported, so the capability is looked at before the
// policy.
TEST_F(ManagedPractice, TheReadinessCheckDecidesBeforeAnyAnswer) {
  EXPECT_EQ(follow_up(one_turn).error(), account::account_error(account::AccountErrorKind::SignedOut));
  sign_in();
  service.state().privacy["accepted"] = false;
  EXPECT_EQ(follow_up(one_turn).error(), account::account_error(account::AccountErrorKind::PolicyRequired));
  service.state().capabilities["aiEnabled"] = false;
  EXPECT_EQ(follow_up(one_turn).error(), lib::detailed_error(lib::ErrorKind::ManagedUnavailable, "error.internal",
                                                             "Layanan AI langganan belum diaktifkan oleh pengelola."));
  EXPECT_TRUE(service.requests(kAnswers).empty());
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(ManagedPractice, CancelDuringTheReadinessCheck) {
  sign_in();
  // The configuration reply is held open, which keeps the follow-up inside its readiness check
  // until the cancel arrives.
  service.answer("/v1/config", {.end = test::FakeAnswer::End::Hold});
  std::jthread canceller([&] {
    // Waiting for the held stream makes sure the job is already in the slot; an earlier cancel
    // would find nothing to cancel and the call would hang on the held reply.
    service.scripted().wait_for_held_stream();
    cancel_practice_job(*work);
  });
  EXPECT_EQ(follow_up(one_turn).error(), lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
  canceller.join();
  EXPECT_TRUE(service.requests(kAnswers).empty());
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(ManagedPractice, ARecordingIsTranscribedByTheService) {
  sign_in();
  // The blanks around the transcript are there to be trimmed from the answer.
  service.state().transcript = "  Saya memimpin migrasi.  ";
  auto host = std::make_shared<platform::memory::MemoryAudioHost>();
  host->add_device(
      {"Mic", platform::memory::Direction::Input, {16'000, 1, platform::SampleFormat::F32}, false, {}, {}, {}, {}});
  // Each meter message lets a tenth of a second of speech in; the fourth finishes.
  class Meter final : public platform::PageChannelSink {
   public:
    Meter(std::shared_ptr<platform::memory::MemoryAudioHost> host, std::shared_ptr<PracticeWork> work)
        : host_(std::move(host)), work_(std::move(work)) {}
    // Sound comes in only in response to a meter message, so the test needs no timing of its own.
    // Three deliveries already make 4,800 loud samples, above the 3,072 that measure_delivery
    // needs to report speech.
    bool deliver(std::uint64_t, const nlohmann::ordered_json&) override {
      host_->deliver(platform::memory::Direction::Input, "Mic", std::vector<float>(1'600, 0.5f));
      if (++count_ == 4) finish_practice_job(*work_);
      // True says that the page still listens; false would end the recording with an error.
      return true;
    }
    void end(std::uint64_t) override {}

   private:
    std::shared_ptr<platform::memory::MemoryAudioHost> host_;
    std::shared_ptr<PracticeWork> work_;
    int count_ = 0;
  };
  auto recording = practice_record(kPractice, "id", platform::PageChannel(std::make_shared<Meter>(host, work)),
                                   context(), RecordingDevices{host, rt::steady_clock()});
  ASSERT_TRUE(recording) << lib::app_error_text(recording.error());
  ASSERT_TRUE(*recording);
  EXPECT_EQ((*recording)->answer, "Saya memimpin migrasi.");
  const auto sent = service.requests("/v1/ai/transcriptions").at(0);
  // The body begins with the WAV header itself, so the recording is sent bare, with no form
  // wrapped around it.
  EXPECT_EQ(sent.body.substr(0, 4), "RIFF");
  EXPECT_FALSE(*work->slot().lock());
}

}  // namespace
}  // namespace parlune::practice
