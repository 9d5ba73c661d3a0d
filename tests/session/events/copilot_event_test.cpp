/*
 * Pins down the JSON that session events are turned into: an object with a type name and a
 * payload, compared as exact text so that a renamed, missing or reordered key fails. It also
 * checks report_session_error, which publishes one of these events through the app and cancels the
 * session. The event tests need no app, while the error test records what was emitted in a
 * TestApp.
 */
#include "session/events/copilot_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session/events/session_alerts.h"
#include "support/test_app.h"

namespace parlune::session {
namespace {

// Pairs an event with the complete text expected for it.
struct Golden {
  CopilotEvent event;
  const char* text;
};

// The rows cover every alternative except SessionMetricsChanged, which has its own test below.
// They also fix the edge cases: a NaN level becomes null because JSON has no such number, 2.0f is
// written as 2, and 0.1f as 0.1 without the extra digits that widening to double would show.
// Loopback speech is labelled interviewer and microphone speech candidate.
TEST(CopilotEvent, EveryVariantHasItsTypeAndPayloadKeysInOrder) {
  // Used in the second KnowledgeRetrieved row, where the last value appears as paragraph; the row
  // before it shows that no passages give an empty array, not a missing key.
  const knowledge::RetrievedPassage passage{"D1", "doc-1", "Notes", "An excerpt", 2};
  // The two GenerationFailed rows differ only in their details: without a value the key is left
  // out altogether, whereas absent latencies in the metrics are written as null.
  const Golden goldens[] = {
      {events::SessionStateChanged{SessionState::arming}, R"({"type":"sessionState","payload":{"state":"arming"}})"},
      {events::AudioMeter{2.0f, std::numeric_limits<float>::quiet_NaN(), 0.1f, 96},
       R"({"type":"audioMeter","payload":{"micRms":2,"loopbackRms":null,"speechProbability":0.1,"speechBufferedMs":96}})"},
      {events::VadStatus{audio::SpeakerRole::candidate, true},
       R"({"type":"vadStatus","payload":{"source":"candidate","speaking":true}})"},
      {events::TranscriptPartial{"s1", speaker_role(audio::CaptureKind::Loopback), "Tell me"},
       R"({"type":"transcriptPartial","payload":{"segmentId":"s1","source":"interviewer","text":"Tell me"}})"},
      {events::TranscriptFinal{"s1", 3, speaker_role(audio::CaptureKind::Mic), "Hi", 410, "API utama"},
       R"({"type":"transcriptFinal","payload":{"segmentId":"s1","turnSeq":3,"source":"candidate","text":"Hi","sttMs":410,"provider":"API utama"}})"},
      {events::GenerationStarted{"r1", 3, GenerationMode::vision, "OpenAI", "gpt-6-luna", false},
       R"({"type":"generationStarted","payload":{"requestId":"r1","turnSeq":3,"mode":"vision","provider":"OpenAI","model":"gpt-6-luna","speculative":false}})"},
      {events::KnowledgeRetrieved{"r1", {}},
       R"({"type":"knowledgeRetrieved","payload":{"requestId":"r1","sources":[]}})"},
      {events::KnowledgeRetrieved{"r1", {passage}},
       R"({"type":"knowledgeRetrieved","payload":{"requestId":"r1","sources":[{"citation":"D1","documentId":"doc-1","title":"Notes","excerpt":"An excerpt","paragraph":2}]}})"},
      {events::TranscriptCorrected{4, "fixed"},
       R"({"type":"transcriptCorrected","payload":{"turnSeq":4,"text":"fixed"}})"},
      {events::TokenDelta{"r1", 1, ""}, R"({"type":"tokenDelta","payload":{"requestId":"r1","seq":1,"delta":""}})"},
      {events::GenerationCompleted{"r1", 120, 900},
       R"({"type":"generationCompleted","payload":{"requestId":"r1","ttftMs":120,"totalMs":900}})"},
      {events::GenerationCancelled{"r1", CancelReason::sessionStopped},
       R"({"type":"generationCancelled","payload":{"requestId":"r1","reason":"sessionStopped"}})"},
      {events::GenerationFailed{"r1", lib::AppError{lib::ErrorKind::RateLimited, "error.rate_limited", std::nullopt}},
       R"({"type":"generationFailed","payload":{"requestId":"r1","error":{"code":"RateLimited","messageId":"error.rate_limited"}}})"},
      {events::GenerationFailed{"r1", lib::AppError{lib::ErrorKind::RateLimited, "error.rate_limited", "429"}},
       R"({"type":"generationFailed","payload":{"requestId":"r1","error":{"code":"RateLimited","messageId":"error.rate_limited","details":"429"}}})"},
      {events::ProviderSwitched{ProviderLayer::llm, "a", "b", "rate"},
       R"({"type":"providerSwitched","payload":{"layer":"llm","from":"a","to":"b","reason":"rate"}})"},
      {events::WindowModeChanged{os::WindowMode{true, false, true, 0.5f}},
       R"({"type":"windowModeChanged","payload":{"stealth":true,"clickThrough":false,"hidden":true,"bgOpacity":0.5}})"},
      {events::UiAction{UiActionKind::hideStealthPattern},
       R"({"type":"uiAction","payload":{"action":"hideStealthPattern"}})"},
      {events::SystemAlert{AlertLevel::warn, SystemAlertCode::generic, "x"},
       R"({"type":"systemAlert","payload":{"level":"warn","code":"generic","message":"x"}})"},
  };
  // dump() without arguments writes compact JSON, which is why the expected texts contain no
  // spaces between tokens.
  for (const auto& golden : goldens) EXPECT_EQ(copilot_event_json(golden.event).dump(), golden.text);
}

// The metrics payload is checked in pieces, its start, one number and its end, so fields in
// between can change without touching this test.
TEST(CopilotEvent, MetricsWithoutSamplesWriteNullLatenciesAndWholeFloatsWithoutFraction) {
  SessionMetrics metrics;
  metrics.localProcessingRatio = 2.0f;
  const auto text = copilot_event_json(events::SessionMetricsChanged{metrics}).dump();
  // rfind with position 0 can match only at the very start, so this is a prefix check; a plain
  // find would also accept the text further in.
  EXPECT_EQ(text.rfind(R"({"type":"sessionMetrics","payload":{"metrics":{"localTranscription":false,)", 0), 0u);
  EXPECT_NE(text.find(R"("localProcessingRatio":2,)"), std::string::npos);
  // The adjacent literals join into one string, so the latencies must follow each other in exactly
  // this order. The three closing braces end metrics, payload and the event, which makes
  // finalizing the last key.
  EXPECT_NE(text.find(R"("lastSttMs":null,"sttP50Ms":null,"sttP95Ms":null,"lastFirstTokenMs":null,)"
                      R"("firstTokenP50Ms":null,"firstTokenP95Ms":null,"answerP50Ms":null,"answerP95Ms":null,)"
                      R"("finalizing":false}}})"),
            std::string::npos);
}

// Samples the names of three alternatives and fixes their number. Adding an alternative fails the
// size check until the count here is raised, and the new event then also needs a row in the table
// above.
TEST(CopilotEvent, TypeNamesFollowTheVariantOrder) {
  EXPECT_EQ(copilot_event_type(events::SessionMetricsChanged{}), "sessionMetrics");
  EXPECT_EQ(copilot_event_type(events::VadStatus{}), "vadStatus");
  EXPECT_EQ(copilot_event_type(events::SystemAlert{}), "systemAlert");
  EXPECT_EQ(std::variant_size_v<CopilotEvent>, 17u);
}

// Runs the same report against a running and an already cancelled session. The first yields one
// alert, the second none, and the token ends up cancelled in both.
TEST(SessionErrorReport, AlertsOnlyWhileTheSessionRunsAndCancelsEitherWay) {
  for (const bool already_stopping : {false, true}) {
    // A new app and token per pass, because a token stays cancelled and recorded events would
    // carry over into the next pass.
    auto app = std::make_shared<testing::TestApp>();
    rt::CancellationToken session;
    if (already_stopping) session.cancel();
    report_session_error(lib::AppError{lib::ErrorKind::Pipeline, "error.pipeline", "channel closed"}, session,
                         app.get());
    EXPECT_TRUE(session.is_cancelled());
    const auto events = app->events();
    // Errors that surface while the session is already stopping are kept from the user.
    if (already_stopping) {
      EXPECT_TRUE(events.empty());
    } else {
      // An ASSERT, because the lines below index the first event and must not run on an empty
      // list.
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].name, "copilot-event");
      // The raw string needs the delimiter j: the message ends in a parenthesis followed by a
      // quote, which would close a plain R"( literal early.
      EXPECT_EQ(
          events[0].payload.dump(),
          R"j({"type":"systemAlert","payload":{"level":"error","code":"generic","message":"Pipeline: error.pipeline (channel closed)"}})j");
    }
  }
}

}  // namespace
}  // namespace parlune::session
