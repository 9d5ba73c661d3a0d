/*
 * Runs answer_job against a chat provider whose stream each test writes out beforehand, and checks
 * the commands and metrics that come back. The fixture's run() calls the job on the test's thread
 * and then empties the command queue, so a test gets the reports as a list in sending order.
 * Status and provider are shared with the job: a test sets the items, hold or the current request
 * before run() and reads the metrics after it.
 */
#include "session/runtime/answer_job.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "session/session_texts.h"
#include "support/test_app.h"

namespace parlune::session {
namespace {

using ai::ChatStreamChunk;
using ai::ChatStreamItem;

// Answers every request with the scripted items; with `hold`, keeps the stream
// open after them until the token fires.
class ScriptedChat final : public ai::ChatProvider {
 public:
  std::vector<ChatStreamItem> items;
  bool hold = false;

  bool text_only() const override { return false; }
  ai::ChatStream stream_chat(ai::ChatRequest, rt::CancellationToken token) const override {
    auto [sender, receiver] = rt::unbounded_channel<ChatStreamItem>();
    for (const auto& item : items) (void)sender.send(item);
    // The detached thread takes over the sender, which keeps the stream open after this function
    // returns; cancelling the token ends the wait and drops the sender. Without hold the sender
    // goes on return, so the stream ends behind the queued items.
    if (hold) {
      std::thread([sender = std::move(sender), token] { token.wait(); }).detach();
    }
    return ai::ChatStream(std::move(receiver));
  }
};

ChatStreamChunk text(std::string piece) { return ChatStreamChunk{std::move(piece), "gpt-6-luna"}; }

class AnswerJobs : public ::testing::Test {
 protected:
  AnswerJobs() {
    auto status_lock = status->lock();
    status_lock->session_id = "s1";
    status_lock->current_request_id = "r1";
  }

  // Runs the job to its end and gives what it reported.
  std::vector<SessionCommand> run(rt::CancellationToken cancel = {}) {
    auto [sender, receiver] = session_command_channel();
    answer_job(AnswerJob{SessionEventContext{app, "s1", status}, ai::ChatRequest{.model = "gpt-6-luna"}, "r1", provider,
                         cancel, sender});
    std::vector<SessionCommand> reports;
    while (auto report = receiver.try_recv()) reports.push_back(std::move(*report));
    return reports;
  }

  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
  std::shared_ptr<ScriptedChat> provider = std::make_shared<ScriptedChat>();
};

// Gives the error of the first AnswerFailed, or nullopt when the job reported none.
std::optional<lib::AppError> failure(const std::vector<SessionCommand>& reports) {
  for (const auto& report : reports) {
    if (auto* failed = std::get_if<SessionCommand::AnswerFailed>(&report.message)) return failed->error;
  }
  return std::nullopt;
}

// Looks at the last report alone: a completion with anything after it does not count.
bool completed(const std::vector<SessionCommand>& reports) {
  return !reports.empty() && std::holds_alternative<SessionCommand::AnswerCompleted>(reports.back().message);
}

TEST_F(AnswerJobs, AnAnswerOfExactly128000BytesPassesAndOneMoreByteFails) {
  // The head is 18 bytes, so the second piece brings total - 18 letters and the limit is met
  // across two pieces. Its script is complete, which leaves the length as the one reason to fail.
  const std::string head = "<script>x</script>";
  for (const std::size_t total : {kMaxAnswerBytes, kMaxAnswerBytes + 1}) {
    provider->items = {text(head), text(std::string(total - head.size(), 'a'))};
    const auto reports = run();
    if (total == kMaxAnswerBytes) {
      EXPECT_TRUE(completed(reports));
    } else {
      ASSERT_TRUE(failure(reports));
      EXPECT_EQ(failure(reports)->details, texts::kAnswerTooLong);
    }
  }
}

TEST_F(AnswerJobs, AStreamEndingWithoutAScriptFailsAfterItsPiecesWereForwarded) {
  provider->items = {text("<script>cut off")};
  const auto reports = run();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<SessionCommand::AnswerDelta>(reports[0].message));
  EXPECT_EQ(failure(reports)->details, texts::kAnswerIncomplete);
}

TEST_F(AnswerJobs, ChecksRunInTheOrderAttemptUsageModelText) {
  ChatStreamChunk fallback{"", "gpt-5.6-luna"};
  fallback.attempt_started = true;
  ChatStreamChunk usage{"", "gpt-5.6-luna"};
  // This usage is sent twice. The input count must stay at the maximum, where a wrapping sum would
  // give one less, and the 3 adds up to 6 output tokens.
  usage.usage = ai::ChatUsage{std::numeric_limits<std::uint32_t>::max(), 2, 3};
  ChatStreamChunk first{"", "gpt-6-luna"};
  first.attempt_started = true;
  provider->items = {first, fallback, usage, usage, ChatStreamChunk{"<script>ok</script>", "gpt-5.6-luna"}};
  const auto reports = run();
  // Five chunks give three reports: the switch, the one piece of text and the completion. Empty
  // texts and the repeated fallback model add none.
  ASSERT_EQ(reports.size(), 3u);
  const auto& switched = std::get<SessionCommand::ModelSwitched>(reports[0].message);
  EXPECT_EQ(switched.requested_model, "gpt-6-luna");
  EXPECT_EQ(switched.used_model, "gpt-5.6-luna");
  EXPECT_TRUE(completed(reports));
  const auto metrics = status->lock()->metrics;
  EXPECT_EQ(metrics.generationRequests, 2u);
  EXPECT_EQ(metrics.usageReports, 2u);
  EXPECT_EQ(metrics.inputTokens, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(metrics.outputTokens, 6u);
  EXPECT_EQ(metrics.generationPhase, GenerationPhase::streaming);
}

TEST_F(AnswerJobs, ACancelledJobEndsSilentlyNeverAsAnEmptyAnswer) {
  provider->items = {text("<script>partial")};
  provider->hold = true;
  rt::CancellationToken cancel;
  // The cancel may come before or after the job has read the piece, so the number of reports is
  // left open. Without it the held stream would keep run() waiting.
  std::thread canceller([&] { cancel.cancel(); });
  const auto reports = run(cancel);
  canceller.join();
  EXPECT_FALSE(failure(reports));
  EXPECT_FALSE(completed(reports));
}

TEST_F(AnswerJobs, ALateJobCountsItsUsageButLeavesTheNewerRequestsPhase) {
  // The job still runs for r1, so the status now belongs to another request.
  status->lock()->current_request_id = "r2";
  ChatStreamChunk attempt{"", "gpt-6-luna"};
  attempt.attempt_started = true;
  provider->items = {attempt, text("<script>old</script>")};
  (void)run();
  const auto metrics = status->lock()->metrics;
  EXPECT_EQ(metrics.generationRequests, 1u);
  EXPECT_EQ(metrics.generationPhase, GenerationPhase::idle);
}

}  // namespace
}  // namespace parlune::session
