/*
 * Feeds session commands to an answer orchestrator and compares the generation commands it sends,
 * in order, as short text lines. Most tests call orchestrator_run directly on the test thread
 * through a wrapper that owns the clock, the cancellation token and the channel, so time moves
 * only when a test advances it. Two tests near the end use the real inbox instead: one runs the
 * loop until the inbox closes, the other runs it on its own thread and cancels it. Request numbers
 * are handed out while the channel is drained, so a test can name a request only after draining
 * its first line.
 */
#include "session/orchestrator/answer_orchestrator.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/codec.h"
#include "support/manual_clock.h"

namespace parlune::session {
namespace {

using namespace std::chrono_literals;
using assistant::AnswerMode;
using assistant::AssistantConfig;
using assistant::AssistantMode;
using audio::CaptureKind;
using Cmd = SessionCommand;
using Out = std::vector<std::string>;

// Encodes the value as JSON text and cuts off the two quotes, so it works only for values that
// encode as a JSON string. The text "idle" with quotes has 6 characters, and substr(1, 4) leaves
// idle.
template <class E>
std::string name_of(E value) {
  const std::string quoted = records::to_json_text(value);
  return quoted.substr(1, quoted.size() - 2);
}

AssistantConfig config_of(AssistantMode mode, AnswerMode answer_mode = AnswerMode::automatic) {
  AssistantConfig config;
  config.mode = mode;
  config.answerMode = answer_mode;
  return config;
}

// Drives one orchestrator with scripted commands and an injected clock, and
// reads back what it sent to the generation task as short lines. Request ids
// are random, so each is shown as #n in the order it first appears.
class Orchestrator {
 public:
  explicit Orchestrator(AssistantConfig config = {}, bool generation_enabled = true)
      : channel_(generation_command_channel()),
        orchestrator_(OrchestratorSetup{channel_.first, std::move(config), generation_enabled, session_, clock_}) {}

  // Members are built in declaration order. The clock, the token and the channel must stay above
  // orchestrator_, because its setup is made from them.
  testing::ManualClock clock_;
  // Shared with every claim that solve() takes. It reads true while a claim is held and false
  // again once the claim is gone, which lets a test see whether a solve was kept or dropped.
  std::shared_ptr<std::atomic<bool>> screen_solve_in_flight_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ScreenSolveTickets> tickets_ = std::make_shared<ScreenSolveTickets>();
  rt::CancellationToken session_;
  std::pair<GenerationCommandSender, GenerationCommandReceiver> channel_;
  AnswerOrchestrator orchestrator_;
  // Maps a request id to its number; id_texts_ is the way back, with #n at index n - 1. tag() must
  // add to both together or id() would return the wrong request.
  std::map<std::string, int> ids_;
  std::vector<std::string> id_texts_;

  // A screen solve holding the in-flight claim, as the request makes it.
  Cmd::ScreenSolve solve(std::string id) {
    auto claim = ScreenSolveClaim::take(screen_solve_in_flight_, tickets_);
    EXPECT_TRUE(claim.has_value());
    return Cmd::ScreenSolve{std::move(id), "data:image/png;base64,AA", "prompt", std::move(*claim)};
  }

  // Sends the command and returns the lines it produced.
  Out run(Cmd command) {
    orchestrator_.orchestrator_run(std::move(command));
    return drain();
  }

  // The capture time is the clock's current time, so what a test advances between two calls is
  // exactly the gap the merge window sees. The 120 is the transcription latency that describe()
  // expects to find again in the record.
  Out transcript(const std::string& text, CaptureKind channel = CaptureKind::Loopback) {
    return run(Cmd::FinalTranscript{text, "API utama", clock_.now(), 120, channel});
  }

  // The actual request id shown as #n.
  const std::string& id(int n) const { return id_texts_.at(n - 1); }

  // The refusal of a Steer or Correct; nothing when it was accepted.
  std::optional<lib::AppError> reply_to(auto make_command) {
    // The command carries the sending half of a one-shot channel, and the answer is read after
    // orchestrator_run returns. Unlike run(), this leaves the generation commands in the channel,
    // so the caller has to drain() them before comparing later output.
    auto [reply, answer] = rt::oneshot<CommandReplyResult>();
    orchestrator_.orchestrator_run(make_command(std::move(reply)));
    auto result = *answer.recv();
    if (result) return std::nullopt;
    return result.error();
  }

  Out drain() {
    Out lines;
    while (auto command = channel_.second.try_recv()) lines.push_back(describe(command->message));
    return lines;
  }

 private:
  std::string tag(const std::string& request_id) {
    // The number is worked out before the insertion: the first id meets an empty map and gets 1.
    // For a known id emplace changes nothing and the old number is used, so a Cancel shows the
    // same #n as its Generate.
    auto [it, added] = ids_.emplace(request_id, static_cast<int>(ids_.size()) + 1);
    if (added) id_texts_.push_back(request_id);
    return "#" + std::to_string(it->second);
  }

  // Turns one message into one line. The last branch takes whatever type is left and reads its
  // request_id, turn and system_prompt, so a new message type without those members fails to
  // compile here until it gets its own branch.
  std::string describe(GenerationCommand::Message& message) {
    using G = GenerationCommand;
    return std::visit(
        [&](auto& c) -> std::string {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, G::Finish>) {
            return "Finish";
          } else if constexpr (std::is_same_v<T, G::CorrectTranscript>) {
            return "Correct " + std::to_string(c.turn) + " " + c.text;
          } else if constexpr (std::is_same_v<T, G::PublishState>) {
            return "State " + name_of(c.state);
          } else if constexpr (std::is_same_v<T, G::RecordTranscript>) {
            EXPECT_EQ(c.stt_ms, 120u);
            return "Record " + std::to_string(c.turn) + (c.channel == CaptureKind::Mic ? " mic " : " sys ") +
                   c.provider + ": " + c.text;
          } else if constexpr (std::is_same_v<T, G::Generate>) {
            // The steer and captured parts appear only when those optional fields are set.
            // Summaries of a meeting carry no capture time, so their lines end after the turn
            // number.
            return "Generate " + tag(c.request_id) + " turn " + std::to_string(c.turn) +
                   (c.steering ? " steer " + *c.steering : "") + (c.captured_at ? " captured" : "");
          } else if constexpr (std::is_same_v<T, G::ForwardDelta>) {
            return "Delta " + tag(c.request_id) + " " + c.text;
          } else if constexpr (std::is_same_v<T, G::CancelRequest>) {
            return "Cancel " + tag(c.request_id) + " " + name_of(c.reason);
          } else if constexpr (std::is_same_v<T, G::CompleteRequest>) {
            return "Complete " + tag(c.request_id);
          } else if constexpr (std::is_same_v<T, G::FailRequest>) {
            return "Fail " + tag(c.request_id) + " " + std::string(lib::kind_word(c.error.kind));
          } else if constexpr (std::is_same_v<T, G::ReportModelSwitch>) {
            return "Switch " + c.requested_model + " -> " + c.used_model;
          } else {
            return "Solve " + tag(c.request_id) + " turn " + std::to_string(c.turn) + " " + c.system_prompt;
          }
        },
        message);
  }
};

// Builds the complete expected error, because the tests compare whole errors and not just the
// kind. The details text has to match word for word.
lib::AppError refusal(const char* details) {
  return lib::detailed_error(lib::ErrorKind::Validation, "error.internal", details);
}

TEST(AnswerOrchestrator, AQuestionTurnIsAnsweredShownAndEnded) {
  Orchestrator o;
  EXPECT_EQ(o.run(Cmd::Start{}), (Out{"State arming", "State listening"}));
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Loopback}), (Out{"State capturing"}));
  EXPECT_EQ(o.transcript("Tell me about your last project?"),
            (Out{"State transcribing", "Record 1 sys API utama: Tell me about your last project?", "State generating",
                 "Generate #1 turn 1 captured"}));
  // o.id(1) works from here on because the Generate line above was drained and gave the request
  // its number.
  EXPECT_EQ(o.run(Cmd::ModelSwitched{o.id(1), "main", "backup"}), (Out{"Switch main -> backup"}));
  EXPECT_EQ(o.run(Cmd::AnswerDelta{o.id(1), "<script>"}), (Out{"Delta #1 <script>"}));
  EXPECT_EQ(o.run(Cmd::AnswerCompleted{o.id(1)}), (Out{"State showing", "Complete #1"}));
  EXPECT_FALSE(o.orchestrator_.in_flight_request());
  // Reports of a request that is no longer in flight are dropped.
  EXPECT_EQ(o.run(Cmd::AnswerDelta{o.id(1), "late"}), Out{});
  EXPECT_EQ(o.run(Cmd::AnswerFailed{o.id(1), refusal("x")}), Out{});
  EXPECT_EQ(o.run(Cmd::Stop{}), (Out{"State stopped"}));
  EXPECT_EQ(o.transcript("Are you still there?"), Out{});
}

TEST(AnswerOrchestrator, FragmentsWithinTheMergeWindowContinueOneTurn) {
  Orchestrator o;
  o.run(Cmd::Start{});
  // A question-like fragment is answered, then its continuation replaces the request.
  EXPECT_EQ(o.transcript("Tell me about"), (Out{"State transcribing", "Record 1 sys API utama: Tell me about",
                                                "State generating", "Generate #1 turn 1 captured"}));
  o.clock_.advance(1s);
  // One second is inside the merge window, so the turn stays 1 and is recorded again with the
  // joined text. The running answer saw only half the question, so it is cancelled before the new
  // request goes out.
  EXPECT_EQ(o.transcript("your last project?"), (Out{"State transcribing", "Cancel #1 newSpeech",
                                                     "Record 1 sys API utama: Tell me about your last project?",
                                                     "State generating", "Generate #2 turn 1 captured"}));

  // A statement fragment continued within the window into a question becomes due.
  Orchestrator later;
  later.run(Cmd::Start{});
  EXPECT_EQ(later.transcript("So regarding the migration"),
            (Out{"State transcribing", "Record 1 sys API utama: So regarding the migration", "State listening"}));
  // 2500 ms is exactly the window, and the limit itself still merges.
  later.clock_.advance(2500ms);
  EXPECT_EQ(later.transcript("why did you pick Postgres?"),
            (Out{"State transcribing", "Record 1 sys API utama: So regarding the migration why did you pick Postgres?",
                 "State generating", "Generate #1 turn 1 captured"}));
}

TEST(AnswerOrchestrator, FragmentsOutsideTheWindowOrAfterAnAnswerStartNewTurns) {
  Orchestrator o;
  o.run(Cmd::Start{});
  o.transcript("Tell me about");
  // Three seconds is past the 2.5 second window, so the same words become turn 2 on their own. The
  // old answer is still cancelled, since the new utterance gets an answer too.
  o.clock_.advance(3s);
  EXPECT_EQ(o.transcript("your last project?"),
            (Out{"State transcribing", "Cancel #1 newSpeech", "Record 2 sys API utama: your last project?",
                 "State generating", "Generate #2 turn 2 captured"}));
  // This gap is inside the window, so it is not the time that makes "thanks" turn 3 but the fact
  // that the question before it was already answered.
  o.clock_.advance(1s);
  // "thanks" after the answered question is a new utterance needing no answer;
  // the running answer stays, since only new voice activity cancels it.
  EXPECT_EQ(o.transcript("thanks"), (Out{"State transcribing", "Record 3 sys API utama: thanks", "State listening"}));
  // State and running request are separate: the state went back to listening while request #2 is
  // still in flight.
  EXPECT_EQ(o.orchestrator_.in_flight_request(), o.id(2));
}

TEST(AnswerOrchestrator, QuickFragmentsMergeAndOnlyModesThatAnswerEverythingAnswerStatements) {
  struct Case {
    AssistantMode mode;
    Out second;
  };
  // Both modes merge the fragments into turn 1. Sales had already answered the first fragment as
  // #1, so the continuation cancels that and starts #2; interview answered neither, so there is
  // nothing to cancel.
  const Case cases[] = {
      {AssistantMode::interview,
       {"State transcribing", "Record 1 sys API utama: So the first part was the hardest", "State listening"}},
      {AssistantMode::sales,
       {"State transcribing", "Cancel #1 newSpeech", "Record 1 sys API utama: So the first part was the hardest",
        "State generating", "Generate #2 turn 1 captured"}},
  };
  for (const auto& c : cases) {
    Orchestrator o(config_of(c.mode));
    o.run(Cmd::Start{});
    o.transcript("So the first part");
    o.clock_.advance(1s);
    EXPECT_EQ(o.transcript("was the hardest"), c.second) << name_of(c.mode);
  }
}

TEST(AnswerOrchestrator, MicrophoneSpeechIsRecordedButNeverStartsOrCancelsAnAnswer) {
  Orchestrator o;
  o.run(Cmd::Start{});
  o.transcript("What is your biggest strength?");
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Mic}), Out{});
  // Outside a meeting a microphone line borrows the current turn number 1 and causes no state
  // change, so the answer to the question goes on.
  EXPECT_EQ(o.transcript("I think it is focus", CaptureKind::Mic),
            (Out{"Record 1 mic API utama: I think it is focus"}));
  EXPECT_EQ(o.orchestrator_.state(), SessionState::generating);
  // Speech on the loopback channel cancels at its onset, before a transcript exists, and the
  // Cancel goes out ahead of the new state.
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Loopback}), (Out{"Cancel #1 newSpeech", "State capturing"}));
  o.run(Cmd::SetPaused{true});
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Loopback}), Out{});
}

TEST(AnswerOrchestrator, ForcedAnswersAndCancellation) {
  Orchestrator o(config_of(AssistantMode::interview, AnswerMode::manual));
  o.run(Cmd::Start{});
  EXPECT_EQ(o.run(Cmd::ForceAnswer{}), Out{});  // nothing to answer yet
  // With manual answers even a clear question is just recorded and the state returns to listening;
  // the utterance stays pending for ForceAnswer.
  EXPECT_EQ(o.transcript("What is your biggest strength?"),
            (Out{"State transcribing", "Record 1 sys API utama: What is your biggest strength?", "State listening"}));
  EXPECT_EQ(o.run(Cmd::ForceAnswer{}), (Out{"State generating", "Generate #1 turn 1 captured"}));
  // A forced answer while another runs replaces it.
  EXPECT_EQ(o.run(Cmd::ForceAnswer{}), (Out{"Cancel #1 userCancel", "Generate #2 turn 1 captured"}));
  EXPECT_EQ(o.run(Cmd::CancelGeneration{}), (Out{"Cancel #2 userCancel", "State listening"}));
  // The outcome of the cancelled request leaves the state unchanged.
  EXPECT_EQ(o.run(Cmd::AnswerCompleted{o.id(2)}), Out{});
  EXPECT_EQ(o.orchestrator_.state(), SessionState::listening);
  EXPECT_EQ(o.run(Cmd::CancelGeneration{}), Out{});
}

TEST(AnswerOrchestrator, SteeringNeedsTheCurrentTurnAndAnUtterance) {
  const auto steer = [](Orchestrator& o, std::string direction, std::optional<std::uint32_t> turn) {
    return o.reply_to([&](CommandReply reply) { return Cmd::Steer{direction, turn, std::move(reply)}; });
  };
  const char* kRefused = "Ucapan sudah berubah atau AI belum siap. Pilih ucapan terbaru dahulu.";

  Orchestrator o;
  o.run(Cmd::Start{});
  // With no utterance yet the refusal has its own text, different from the one for a stale turn or
  // a bad direction.
  EXPECT_EQ(steer(o, "shorter", std::nullopt), refusal("Belum ada ucapan sumber."));
  o.transcript("Why Rust?");
  o.clock_.advance(5s);
  o.transcript("And how do you test it?");
  o.drain();
  // Each entry breaks one rule while turn 2 is current: an outdated turn number, a direction of
  // 1201 letters where 1200 is the most accepted, and a direction of blanks only.
  const struct {
    std::string direction;
    std::optional<std::uint32_t> turn;
  } refused[] = {{"shorter", 1u}, {std::string(1201, 'x'), std::nullopt}, {"   ", std::nullopt}};
  for (const auto& r : refused) EXPECT_EQ(steer(o, r.direction, r.turn), refusal(kRefused));
  // A refused steer must leave the running answer alone, so not even a Cancel may be in the
  // channel.
  EXPECT_TRUE(o.drain().empty());

  EXPECT_EQ(steer(o, std::string(1200, 'y'), 2u), std::nullopt);
  // An accepted steer answers the same turn again under a new id: #2 is cancelled first, then #3
  // goes out with the direction attached.
  EXPECT_EQ(o.drain(),
            (Out{"Cancel #2 userCancel", "Generate #3 turn 2 steer " + std::string(1200, 'y') + " captured"}));

  Orchestrator meeting(config_of(AssistantMode::meeting));
  meeting.run(Cmd::Start{});
  // This meeting has no utterance either, yet the general refusal comes back and not the one about
  // a missing source, so the mode is checked first.
  EXPECT_EQ(steer(meeting, "focus on dates", std::nullopt), refusal(kRefused));
}

TEST(AnswerOrchestrator, CorrectingTheLastTurnFeedsTheNextForcedAnswer) {
  const auto correct = [](Orchestrator& o, std::string text, std::uint32_t turn) {
    return o.reply_to([&](CommandReply reply) { return Cmd::Correct{text, turn, std::move(reply)}; });
  };
  const char* kChanged = "Ucapan sumber sudah berubah. Buka kembali koreksi untuk ucapan terbaru.";

  Orchestrator o;
  o.run(Cmd::Start{});
  EXPECT_EQ(correct(o, "Hello", 0), refusal("Belum ada ucapan sumber untuk dikoreksi."));
  o.transcript("What is Rust?");
  o.clock_.advance(5s);
  o.transcript("What is a borrow checker?");
  o.drain();
  EXPECT_EQ(correct(o, "What is Go?", 1), refusal(kChanged));
  // Turn 2 is the current one, so this correction is refused for its length alone.
  EXPECT_EQ(correct(o, std::string(16001, 'a'), 2), refusal(kChanged));
  EXPECT_TRUE(o.drain().empty());

  EXPECT_EQ(correct(o, "What is a garbage collector?", 2), std::nullopt);
  // A correction cancels the answer to the old wording but starts no new one. The state falls back
  // to listening, and the corrected text waits for ForceAnswer, which keeps turn 2 and opens
  // request #3.
  EXPECT_EQ(o.drain(), (Out{"Cancel #2 userCancel", "State listening", "Correct 2 What is a garbage collector?"}));
  EXPECT_EQ(o.orchestrator_.pending().text, "What is a garbage collector?");
  EXPECT_EQ(o.run(Cmd::ForceAnswer{}), (Out{"State generating", "Generate #3 turn 2 captured"}));
}

TEST(AnswerOrchestrator, MeetingSummariesComeFromBytesTicksAndTheFinish) {
  Orchestrator o(config_of(AssistantMode::meeting));
  EXPECT_EQ(o.run(Cmd::Tick{}), Out{});
  o.run(Cmd::Start{});
  // In a meeting the microphone counts as a full speaker: its onset changes the state, and its
  // line below gets turn 2 of its own instead of borrowing the last number.
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Mic}), (Out{"State capturing"}));
  EXPECT_EQ(o.transcript("Welcome everyone"), (Out{"Record 1 sys API utama: Welcome everyone", "State listening"}));
  EXPECT_EQ(o.transcript("Hi", CaptureKind::Mic), (Out{"Record 2 mic API utama: Hi"}));

  // At 119 seconds the tick stays silent, and one second later the 120 are reached. The summary
  // carries turn 2, the number of the latest line.
  o.clock_.advance(119s);
  EXPECT_EQ(o.run(Cmd::Tick{}), Out{});
  o.clock_.advance(1s);
  EXPECT_EQ(o.run(Cmd::Tick{}), (Out{"State generating", "Generate #1 turn 2"}));
  EXPECT_EQ(o.run(Cmd::SpeechStarted{CaptureKind::Loopback}), Out{});  // the summary keeps running
  EXPECT_EQ(o.run(Cmd::AnswerCompleted{o.id(1)}), (Out{"State showing", "Complete #1"}));

  // 16000 bytes of new transcript ask for a summary long before the next tick.
  o.transcript(std::string(15999, 'a'));
  // The 15999 bytes before were one short, and this single byte makes 16000. Lines covered by
  // summary #1 no longer count, otherwise the long line alone would have crossed the limit.
  EXPECT_EQ(o.transcript("b"), (Out{"Record 4 sys API utama: b", "State generating", "Generate #2 turn 4"}));
  // Corrections name the last system-audio line.
  const auto correct = [&](std::uint32_t turn) {
    return o.reply_to([&](CommandReply reply) { return Cmd::Correct{"c", turn, std::move(reply)}; });
  };
  EXPECT_TRUE(correct(3));   // refused
  EXPECT_FALSE(correct(4));  // accepted
  EXPECT_EQ(o.drain(), (Out{"Cancel #2 userCancel", "State listening", "Correct 4 c"}));
}

TEST(AnswerOrchestrator, AFinishingMeetingWritesItsPendingSummaryBeforeItEnds) {
  Orchestrator o(config_of(AssistantMode::meeting));
  o.run(Cmd::Start{});
  o.transcript("First point");
  // In a meeting a forced answer is a summary, so #1 is running when the finish arrives.
  o.run(Cmd::ForceAnswer{});
  o.drain();
  // The finish waits for the running summary; a line that arrived meanwhile
  // gets one more summary, and only then the session ends.
  EXPECT_EQ(o.run(Cmd::TranscriptionFinished{}), Out{});
  EXPECT_EQ(o.transcript("Second point"), (Out{"Record 2 sys API utama: Second point"}));
  // The completed summary covered turn 1 only, so the waiting finish starts #2 for turn 2. Finish
  // goes out after #2 completes, with the stopped state just before it.
  EXPECT_EQ(o.run(Cmd::AnswerCompleted{o.id(1)}),
            (Out{"State showing", "Complete #1", "State generating", "Generate #2 turn 2"}));
  EXPECT_EQ(o.run(Cmd::AnswerCompleted{o.id(2)}), (Out{"State showing", "Complete #2", "State stopped", "Finish"}));

  // A failed final summary still ends the meeting.
  Orchestrator failing(config_of(AssistantMode::meeting));
  failing.run(Cmd::Start{});
  failing.transcript("Only point");
  EXPECT_EQ(failing.run(Cmd::TranscriptionFinished{}), (Out{"State generating", "Generate #1 turn 1"}));
  // A failure passes through listening where a success passes through showing. The finish does not
  // try the summary again, so a failing request cannot keep the meeting open.
  EXPECT_EQ(failing.run(Cmd::AnswerFailed{failing.id(1), refusal("x")}),
            (Out{"Fail #1 Validation", "State listening", "State stopped", "Finish"}));

  // Nothing new since the last summary: the finish is immediate.
  Orchestrator idle(config_of(AssistantMode::meeting));
  idle.run(Cmd::Start{});
  EXPECT_EQ(idle.run(Cmd::TranscriptionFinished{}), (Out{"State stopped", "Finish"}));
}

TEST(AnswerOrchestrator, AFinishingMeetingGoesOnWhenSettingsCancelItsSummary) {
  struct Case {
    const char* name;
    Cmd change;
    Out out;
  };
  // Both changes cancel summary #1 while the finish waits for it. With answers off no summary can
  // follow, so the meeting ends at once; manual answers still allow the final one, so it is asked
  // for again as #2 and the finish keeps waiting.
  Case cases[] = {
      {"answers switched off",
       Cmd::SetGenerationEnabled{false},
       {"Cancel #1 userCancel", "State listening", "State stopped", "Finish"}},
      {"manual answers",
       Cmd::UpdateConfig{config_of(AssistantMode::meeting, AnswerMode::manual)},
       {"Cancel #1 userCancel", "State listening", "State generating", "Generate #2 turn 1"}},
  };
  // The reference is not const because the command is moved out of the case below.
  for (auto& c : cases) {
    Orchestrator o(config_of(AssistantMode::meeting));
    o.run(Cmd::Start{});
    o.transcript("Only point");
    o.run(Cmd::TranscriptionFinished{});
    o.drain();
    EXPECT_EQ(o.run(std::move(c.change)), c.out) << c.name;
  }
}

TEST(AnswerOrchestrator, ScreenSolvesNeedARunningSessionWithAnswersOn) {
  Orchestrator off({}, false);
  off.run(Cmd::Start{});
  // The dropped command takes its claim with it, which clears the flag checked on the next line.
  EXPECT_EQ(off.run(off.solve("solve-1")), Out{});
  EXPECT_FALSE(off.screen_solve_in_flight_->load());

  Orchestrator o;
  EXPECT_EQ(o.run(o.solve("solve-1")), Out{});
  // If the refused solve kept its claim, solve("solve-2") below could not take one on the same
  // flag.
  EXPECT_FALSE(o.screen_solve_in_flight_->load());
  o.run(Cmd::Start{});
  o.transcript("Can you solve this one?");
  // The solve replaces the running answer under the current turn 1. Its id comes from the caller
  // and is not generated, as the next check shows.
  EXPECT_EQ(o.run(o.solve("solve-2")), (Out{"Cancel #1 userCancel", "Solve #2 turn 1 prompt"}));
  EXPECT_EQ(o.id(2), "solve-2");
  EXPECT_TRUE(o.screen_solve_in_flight_->load());  // the generation task clears it when the answer ends
}

TEST(AnswerOrchestrator, SettingChangesCancelOnlyWhatTheyForbid) {
  AssistantConfig with_translations;
  with_translations.translations = true;
  Orchestrator o(with_translations);
  o.run(Cmd::Start{});
  o.transcript("What is your biggest strength?");
  // An update that changes nothing must not disturb the running answer. The next one turns
  // translations off, and that does cancel it.
  EXPECT_EQ(o.run(Cmd::UpdateConfig{with_translations}), Out{});
  EXPECT_EQ(o.run(Cmd::UpdateConfig{AssistantConfig{}}), (Out{"Cancel #1 userCancel", "State listening"}));

  // Five seconds is past the merge window, so each question from here on opens a new turn.
  o.clock_.advance(5s);
  o.transcript("What is your biggest weakness?");
  EXPECT_EQ(o.run(Cmd::SetGenerationEnabled{false}), (Out{"Cancel #2 userCancel", "State listening"}));
  o.clock_.advance(5s);
  EXPECT_EQ(o.transcript("Why should we hire you?"),
            (Out{"State transcribing", "Record 3 sys API utama: Why should we hire you?", "State listening"}));
  o.run(Cmd::SetGenerationEnabled{true});
  o.run(Cmd::UpdateConfig{config_of(AssistantMode::sales)});
  o.clock_.advance(5s);
  // A plain statement is answered now because the mode is sales. It is turn 4 but only request #3,
  // since the question asked with answers off was recorded without a request.
  EXPECT_EQ(o.transcript("That is too expensive"),
            (Out{"State transcribing", "Record 4 sys API utama: That is too expensive", "State generating",
                 "Generate #3 turn 4 captured"}));
}

TEST(AnswerOrchestrator, TheLoopTicksAtOnceAndEndsWhenTheInboxCloses) {
  Orchestrator o(config_of(AssistantMode::meeting));
  auto [inbox_sender, inbox] = session_command_channel();
  ASSERT_TRUE(inbox_sender.send(Cmd::Start{}));
  ASSERT_TRUE(inbox_sender.send(Cmd::FinalTranscript{"Welcome", "Lokal", o.clock_.now(), 120, CaptureKind::Loopback}));
  // The line was stamped before this step, so the loop starts with the full 120 seconds already
  // gone.
  o.clock_.advance(120s);
  ASSERT_TRUE(inbox_sender.send(Cmd::TranscriptionFinished{}));
  { auto closing = std::move(inbox_sender); }
  // Runs on the test thread and returns once the closed inbox is empty; with a live sender it
  // would keep waiting. No completion for #1 is queued, so the loop ends before a Finish could be
  // sent.
  o.orchestrator_.run(inbox);
  // The first tick comes before the queued commands; it finds the 120 seconds
  // passed but no line yet, so the finish writes the only summary.
  EXPECT_EQ(o.drain(), (Out{"State arming", "State listening", "Record 1 sys Lokal: Welcome", "State generating",
                            "Generate #1 turn 1"}));
}

TEST(AnswerOrchestrator, CancellingTheSessionEndsAnOrchestratorBlockedOnAFullGenerationChannel) {
  testing::ManualClock clock;
  rt::CancellationToken session;
  // Room for one command, which the next line takes. Nothing reads this channel, so a send that
  // waits for room can end only through cancellation.
  auto [generation, generation_inbox] = rt::channel<GenerationCommand>(1);
  ASSERT_TRUE(generation.try_send(GenerationCommand::Finish{}));  // the generation task is stuck
  auto [inbox_sender, inbox] = session_command_channel();
  // Start's first state change must wait for room that never comes.
  ASSERT_TRUE(inbox_sender.try_send(Cmd::Start{}));
  // Fills the bounded inbox until a send is refused. The command itself does not matter, it just
  // takes up room.
  while (inbox_sender.try_send(Cmd::SetPaused{false})) {
  }
  // Stop is sent without waiting, so with a full inbox it is refused, not queued.
  EXPECT_EQ(inbox_sender.try_send(Cmd::Stop{}).error(), rt::SendError::Full);

  {
    AnswerOrchestrator orchestrator(OrchestratorSetup{generation, AssistantConfig{}, true, session, clock});
    std::jthread task = spawn_orchestrator(std::move(orchestrator), std::move(inbox));
    // The cancel may come before or after the task blocks on its first send. The block has to end
    // in both cases, or the join at the closing brace would hang.
    session.cancel();
  }  // joins: the orchestrator has ended and its inbox is closed
  // Closed instead of Full shows that the receiver moved into the task is gone, not merely that
  // there is no room.
  EXPECT_EQ(inbox_sender.try_send(Cmd::Stop{}).error(), rt::SendError::Closed);
  // The one command left is the Finish put in at the start, so nothing from Start got through.
  EXPECT_EQ(generation_inbox.size(), 1u);
}

TEST(AnswerOrchestrator, EachSpeechOnsetItListensToIsHandedOnFirst) {
  testing::ManualClock clock;
  auto [generation, generation_inbox] = generation_command_channel();
  int onsets = 0;
  OrchestratorSetup setup{generation, AssistantConfig{}, true, {}, clock};
  // Has to be set before setup is moved into the orchestrator. The callback runs inside
  // orchestrator_run on this thread, so a plain int is enough.
  setup.on_speech_onset = [&] { ++onsets; };
  AnswerOrchestrator orchestrator(std::move(setup));
  orchestrator.orchestrator_run(Cmd::Start{});
  orchestrator.orchestrator_run(Cmd::SpeechStarted{CaptureKind::Mic});
  orchestrator.orchestrator_run(Cmd::SpeechStarted{CaptureKind::Loopback});
  // The microphone onset counts too, although in this mode it neither changes the state nor
  // cancels an answer.
  EXPECT_EQ(onsets, 2);
  orchestrator.orchestrator_run(Cmd::SetPaused{true});
  orchestrator.orchestrator_run(Cmd::SpeechStarted{CaptureKind::Loopback});
  // Pausing is lifted before Stop, so the last onset is ignored because of the stop and not
  // because of the pause.
  orchestrator.orchestrator_run(Cmd::SetPaused{false});
  orchestrator.orchestrator_run(Cmd::Stop{});
  orchestrator.orchestrator_run(Cmd::SpeechStarted{CaptureKind::Loopback});
  EXPECT_EQ(onsets, 2);
}

}  // namespace
}  // namespace parlune::session
