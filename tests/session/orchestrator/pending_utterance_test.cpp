#include "session/orchestrator/pending_utterance.h"

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

using namespace std::chrono_literals;

const Instant kStart{std::chrono::hours(1)};

struct Step {
  const char* text;
  std::chrono::milliseconds at;
  std::uint32_t turn;
  const char* utterance;
  bool due;
  bool answered_before = false;  // the orchestrator answered the previous result
};

void run_steps(PendingUtterance pending, std::initializer_list<Step> steps) {
  for (const Step& step : steps) {
    if (step.answered_before) pending.answered = true;
    const UtteranceCheck check = utterance_end_check(pending, step.text, kStart + step.at);
    EXPECT_EQ(check.turn, step.turn) << step.text;
    EXPECT_EQ(check.text, step.utterance) << step.text;
    EXPECT_EQ(check.request_id.has_value(), step.due) << step.text;
  }
}

TEST(UtteranceEndCheck, MergesWithinTheWindowAndStartsNewTurnsOtherwise) {
  PendingUtterance interview;
  // A fragment continued within 2.5 s becomes one question of one turn.
  run_steps(interview, {{"Tell me about", 0ms, 1, "Tell me about", true},
                        {" your last project? ", 1000ms, 1, "Tell me about your last project?", true}});
  // The same fragments 3 s apart are two utterances.
  run_steps(interview, {{"Tell me about", 0ms, 1, "Tell me about", true},
                        {"your last project?", 3000ms, 2, "your last project?", true}});
  // Exactly the window still merges; an earlier capture instant counts as no time at all.
  run_steps(interview, {{"So the first", 0ms, 1, "So the first", false},
                        {"part was", 2500ms, 1, "So the first part was", false},
                        {"easy enough", 2000ms, 1, "So the first part was easy enough", false}});
  // An unanswered utterance that ended a sentence is closed.
  run_steps(interview,
            {{"We use Kafka.", 0ms, 1, "We use Kafka.", false}, {"and Redis", 500ms, 2, "and Redis", false}});
  // Once answered, a sentence end no longer closes it: a fragment continues the turn.
  run_steps(interview, {{"We use Kafka.", 0ms, 1, "We use Kafka.", false},
                        {"and Redis", 500ms, 1, "We use Kafka. and Redis", false, true}});
  // A question after an answered question starts a new turn.
  run_steps(interview, {{"Why Kafka?", 0ms, 1, "Why Kafka?", true},
                        {"How do you scale it?", 500ms, 2, "How do you scale it?", true, true}});
  // Thanks after an answered question is a new utterance that needs no answer.
  run_steps(interview, {{"Can you explain this?", 0ms, 1, "Can you explain this?", true},
                        {"thanks", 800ms, 2, "thanks", false, true}});
  // An acknowledgement that reads as a question can continue the utterance.
  run_steps(interview, {{"So about the project", 0ms, 1, "So about the project", false},
                        {"okay what did you build?", 800ms, 1, "So about the project okay what did you build?", true}});
}

TEST(UtteranceEndCheck, AnswersFollowTheModeAndTheAutomaticSwitch) {
  PendingUtterance sales;
  sales.answer_every_utterance = true;
  run_steps(sales, {{"That price is too high", 0ms, 1, "That price is too high", true}});

  PendingUtterance manual;
  manual.auto_answer = false;
  run_steps(manual, {{"What is your biggest strength?", 0ms, 1, "What is your biggest strength?", false}});
}

TEST(PendingUtterance, CorrectionsAndRequestsNeedAnUtterance) {
  PendingUtterance pending;
  EXPECT_FALSE(new_request_id(pending));
  EXPECT_FALSE(set_pending_utterance(pending, "text"));
  EXPECT_FALSE(pending.text);

  utterance_end_check(pending, "What is Rust?", kStart);
  pending.answered = true;
  EXPECT_FALSE(set_pending_utterance(pending, "   "));
  EXPECT_TRUE(pending.answered);
  EXPECT_EQ(set_pending_utterance(pending, "  What is Go?  "), 1u);
  EXPECT_EQ(pending.text, "What is Go?");
  EXPECT_FALSE(pending.answered);

  const auto request = new_request_id(pending);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->turn, 1u);
  EXPECT_EQ(request->text, "What is Go?");
  EXPECT_EQ(request->request_id.size(), 36u);
  EXPECT_NE(new_request_id(pending)->request_id, request->request_id);
}

}  // namespace
}  // namespace parlune::session
