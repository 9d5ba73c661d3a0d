/*
 * Runs the transcription task to its end on the test's own thread and checks what comes out on the
 * orchestrator channel, in the session metrics and in the shared segment limit. Each test stores
 * an assistant config in a temporary database, scripts one outcome per expected request and hands
 * its segments to run(), which returns the commands that were sent. The scripted transcriber
 * stands where a real provider would, so its recorded requests show which language went with each
 * segment. The status, the segment limit and the transcriber belong to the fixture, so they carry
 * over when one test calls run() twice.
 */
#include "session/runtime/transcription_task.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "assistant/assistant_config_record.h"
#include "audio/wav.h"
#include "db/settings.h"
#include "records/codec.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::session {
namespace {

using audio::CaptureKind;
using TranscriptionOutcome = Result<ai::TranscriptionResult, ai::ProviderError>;

// Answers each request with the next scripted outcome and keeps the requests.
class ScriptedTranscriber final : public ai::TranscriptionProvider {
 public:
  ai::TranscriptionEngine engine() const override { return ai::TranscriptionEngine::openAi; }
  // Outcomes are matched to requests by order alone. Each request needs one queued beforehand,
  // because front() on an empty deque is undefined.
  TranscriptionOutcome transcribe(ai::TranscriptionRequest request, rt::CancellationToken) const override {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    auto next = outcomes_.front();
    outcomes_.pop_front();
    return next;
  }

  void then(TranscriptionOutcome outcome) { outcomes_.push_back(std::move(outcome)); }
  std::vector<ai::TranscriptionRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // The provider interface makes transcribe() const, yet each call uses up an outcome and records
  // a request, hence the mutable members.
  mutable std::mutex mutex_;
  mutable std::deque<TranscriptionOutcome> outcomes_;
  mutable std::vector<ai::TranscriptionRequest> requests_;
};

TranscriptionOutcome heard(std::string said) {
  ai::TranscriptionResult result;
  result.text = std::move(said);
  return result;
}

AudioSegment segment(CaptureKind source, std::size_t samples = 16000) {
  return AudioSegment{audio::encode_wav(std::vector<float>(samples, 0.1f)), std::chrono::steady_clock::now(), 1000,
                      source};
}

// The task over a real database file: the segments queued beforehand, then
// the queue closed (or the session stopped), run to its end on this thread.
class TranscriptionTaskTest : public ::testing::Test {
 protected:
  // The same id that run() gives the event context, so the status and the events name one session.
  TranscriptionTaskTest() { status->lock()->session_id = "s1"; }

  // The mode and the source language reach the task only through this database row, so it must be
  // written before run(). A failed ASSERT leaves this function, not the calling test.
  void configure(assistant::AssistantMode mode) {
    assistant::AssistantConfig config;
    config.mode = mode;
    config.sourceLanguage = "Indonesian";
    ASSERT_TRUE(db::set_setting(database.repo(), "assistant_config", records::to_json_text(config)));
  }

  std::vector<SessionCommand> run(std::vector<AudioSegment> segments, bool stop_session = false) {
    auto queue = create_audio_queue(16);
    auto [sender, receiver] = session_command_channel();
    // Nothing drains the queue while it is being filled, so it has to accept every segment at
    // once.
    for (auto& each : segments) EXPECT_TRUE(try_enqueue_segment(queue.sender, std::move(each)));
    { auto closed = std::move(queue.sender); }
    // The sender has just been destroyed. That gives the task an end to reach, which it needs
    // because it runs on this same thread.
    rt::CancellationToken stop;
    if (stop_session) stop.cancel();
    transcription_task(TranscriptionTaskContext{
        .events = SessionEventContext{app, "s1", status},
        .db = std::make_shared<db::DbRepo>(database.repo()),
        .stop_token = stop,
        .max_segment_ms = max_segment_ms,
        .queue = std::move(queue.receiver),
        .orchestrator = sender,
        .credentials = nullptr,
        .cloud_model = "gpt-transcribe",
        .managed = std::nullopt,
        .provider = transcriber,
        .engine = preferences::TranscriptionEngine::openAi,
        .model = preferences::LocalWhisperModel::base,
    });
    // The task has returned, so everything it sent is already waiting; try_recv() ends the loop
    // when the channel is empty instead of blocking.
    std::vector<SessionCommand> sent;
    while (auto command = receiver.try_recv()) sent.push_back(std::move(*command));
    return sent;
  }

  SessionMetrics metrics() { return status->lock()->metrics; }

  test::TempDatabase database;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
  // Starts at 0, so a later 25000 or 8000 can only have been written by the task.
  std::shared_ptr<std::atomic<std::uint32_t>> max_segment_ms = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
};

TEST_F(TranscriptionTaskTest, TextsFailuresAndTheEndReachTheOrchestratorAsTheyShould) {
  configure(assistant::AssistantMode::interview);
  transcriber->then(heard("  Tell me more  "));
  transcriber->then(heard("   "));
  transcriber->then(unexpected(ai::ProviderError::network("connection reset")));
  // Segments and outcomes pair up in order: the first loopback gets the text, the microphone the
  // blank, the second loopback the error.
  const auto sent = run({segment(CaptureKind::Loopback), segment(CaptureKind::Mic), segment(CaptureKind::Loopback)});

  // Only the first is a transcript, sent with its spaces; then one end mark.
  ASSERT_EQ(sent.size(), 2u);
  const auto* final_transcript = std::get_if<SessionCommand::FinalTranscript>(&sent[0].message);
  ASSERT_NE(final_transcript, nullptr);
  EXPECT_EQ(final_transcript->text, "  Tell me more  ");
  EXPECT_EQ(final_transcript->provider, "API utama");
  EXPECT_TRUE(std::holds_alternative<SessionCommand::TranscriptionFinished>(sent[1].message));
  // Blank text counts as completed and empty; a failure as an error only.
  EXPECT_EQ(metrics().sttRequests, 3u);
  EXPECT_EQ(metrics().sttCompleted, 2u);
  EXPECT_EQ(metrics().emptyTranscripts, 1u);
  EXPECT_EQ(metrics().sttErrors, 1u);
  // The system audio goes with the source language's code, the microphone without one.
  const auto requests = transcriber->requests();
  ASSERT_EQ(requests.size(), 3u);
  // The "Indonesian" stored by configure() has become the code "id" by the time it reaches the
  // provider.
  EXPECT_EQ(requests[0].language, "id");
  EXPECT_EQ(requests[1].language, std::nullopt);
  EXPECT_EQ(max_segment_ms->load(), 25000u);
}

TEST_F(TranscriptionTaskTest, AMeetingCutsCloudSegmentsAt8SecondsAndAStoppedSessionSendsNoEnd) {
  configure(assistant::AssistantMode::meeting);
  transcriber->then(heard("Agenda first"));
  // at(0) throws when nothing was sent, which fails the test instead of reading past the end.
  EXPECT_TRUE(
      std::holds_alternative<SessionCommand::FinalTranscript>(run({segment(CaptureKind::Loopback)}).at(0).message));
  EXPECT_EQ(max_segment_ms->load(), 8000u);
  // The first run used up the only outcome, so the stopped run must leave its queued segment
  // without asking the transcriber.
  EXPECT_TRUE(run({segment(CaptureKind::Loopback)}, true).empty());
}

}  // namespace
}  // namespace parlune::session
