/*
 * Feeds server-sent event bytes in chosen chunks to parse_transcription_stream and checks the text
 * each chunk gives, then what finish_transcription_stream returns. What carries over between
 * chunks lives in the TranscriptStream, so each test starts with a fresh one, and finish comes
 * after the last chunk. A failure of either call is compared with one shared error, so callers see
 * the same error however the stream broke.
 */
#include "ai/stt/openai/transcript_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parlune::ai::stt {
namespace {

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or line breaks.
// The blank line at the end closes the event.
std::string delta(std::string_view text) {
  return "data: {\"type\":\"transcript.text.delta\",\"delta\":\"" + std::string(text) + "\"}\n\n";
}
std::string done(std::string_view text) {
  return "data: {\"type\":\"transcript.text.done\",\"text\":\"" + std::string(text) + "\"}\n\n";
}

// Feeds the chunks and returns what each gave, stopping at the first error.
struct Fed {
  std::vector<std::optional<std::string>> results;
  std::optional<ProviderError> error;
};
// A chunk without new text still adds a nullopt, so results[i] belongs to chunks[i]. The chunk
// that fails adds nothing, which leaves results shorter than chunks.
Fed feed(TranscriptStream& stream, const std::vector<std::string>& chunks) {
  Fed fed;
  for (const auto& chunk : chunks) {
    auto result = parse_transcription_stream(stream, chunk);
    if (!result) {
      fed.error = result.error();
      break;
    }
    fed.results.push_back(*result);
  }
  return fed;
}

const ProviderError kStreamError = ProviderError::bad_response("Invalid or incomplete transcription stream");

TEST(TranscriptStream, DeltasInOneChunkGiveOneResult) {
  TranscriptStream stream;
  auto fed = feed(stream, {delta("Hel") + delta("lo"), done("Hello")});
  ASSERT_FALSE(fed.error);
  // Two deltas in one chunk give "Hello" once, not "Hel" and then "Hello". The done event gives
  // nullopt; its text comes from finish.
  EXPECT_EQ(fed.results, (std::vector<std::optional<std::string>>{"Hello", std::nullopt}));
  EXPECT_EQ(finish_transcription_stream(stream), "Hello");
}

TEST(TranscriptStream, DeltasInTwoChunksGiveTheGrowingText) {
  TranscriptStream stream;
  auto fed = feed(stream, {delta("Hel"), delta("lo")});
  // Each result is the whole text so far, so the second is "Hello" and not "lo".
  EXPECT_EQ(fed.results, (std::vector<std::optional<std::string>>{"Hel", "Hello"}));
}

TEST(TranscriptStream, LinesSplitAcrossChunksCrlfCommentsAndDoneMarkers) {
  TranscriptStream stream;
  std::string body = ": keep-alive\r\nevent: transcript\r\nid: 4\r\ndata: {\"type\":\"transcript.text.de";
  // The first chunk ends inside the type's name, so the event is complete only with the second,
  // hence results[1]. The last event spreads its JSON over two data lines, which have to be joined
  // before parsing. Its text "Hi there" wins over the "Hi" gathered from the delta.
  auto fed = feed(stream, {body, "lta\",\"delta\":\"Hi\"}\r\n\r\n", "data:[DONE]\n\ndata: [DONE]\n\n",
                           "data: {\"type\":\"transcript.text.done\",\r\ndata: \"text\":\"Hi there\"}\r\n\r\n"});
  ASSERT_FALSE(fed.error) << fed.error->message;
  EXPECT_EQ(fed.results[1], "Hi");
  EXPECT_EQ(finish_transcription_stream(stream), "Hi there");
}

TEST(TranscriptStream, EventsWithoutATypeOrOfOtherTypesAreIgnored) {
  TranscriptStream stream;
  // The ignored events and the done event form a single chunk, so there is one result. It is
  // nullopt because the "x" of a delta without a type is not counted as text.
  auto fed = feed(stream, {"data: [1,2]\n\ndata: {\"delta\":\"x\"}\n\ndata: {\"type\":7}\n\n"
                           "data: {\"type\":\"transcript.text.other\"}\n\n" +
                           done("ok")});
  ASSERT_FALSE(fed.error);
  EXPECT_EQ(fed.results[0], std::nullopt);
  EXPECT_EQ(finish_transcription_stream(stream), "ok");
}

struct Broken {
  const char* name;
  std::vector<std::string> chunks;
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const Broken& b, std::ostream* out) { *out << b.name; }

class TranscriptStreamBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(TranscriptStreamBroken, FailsWithTheStreamError) {
  TranscriptStream stream;
  auto fed = feed(stream, GetParam().chunks);
  // A stream that merely stops early, such as NoDoneEvent, gives no error while it is fed, so the
  // failure has to come from finish.
  if (!fed.error) {
    auto finished = finish_transcription_stream(stream);
    ASSERT_FALSE(finished);
    fed.error = finished.error();
  }
  EXPECT_EQ(*fed.error, kStreamError);
}

// The sizes are chosen around the limits: LineTooLong is one byte longer than the line
// LimitsAreInclusive accepts, EventDataTooLong spreads 270,000 bytes over two data lines, and
// TextTooLong fills the text with one delta and adds one byte with the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptStreamBroken,
    ::testing::Values(Broken{"NoDoneEvent", {delta("Hel")}}, Broken{"DeltaAfterDone", {done("a") + delta("b")}},
                      Broken{"SecondDone", {done("a"), done("b")}},
                      Broken{"ErrorEvent", {"data: {\"type\":\"error\"}\n\n"}}, Broken{"NotJson", {"data: {oops\n\n"}},
                      Broken{"DoneWithoutText", {"data: {\"type\":\"transcript.text.done\"}\n\n"}},
                      Broken{"DeltaNotText", {"data: {\"type\":\"transcript.text.delta\",\"delta\":5}\n\n"}},
                      Broken{"InvalidUtf8", {"data: {\"type\":\"x\",\"v\":\"\xff\"}\n\n"}},
                      Broken{"LineTooLong", {std::string(kMaxTranscriptStreamLine + 2, 'a')}},
                      Broken{"EventDataTooLong",
                             {"data: " + std::string(200'000, 'a') + "\ndata: " + std::string(70'000, 'a') + "\n"}},
                      Broken{"TextTooLong", {delta(std::string(kMaxTranscriptText, 'a')) + delta("b")}},
                      Broken{"BodyTooLong", {std::string(1'048'576, '\n'), std::string(1'048'576, '\n'), "\n"}}),
    [](const auto& info) { return info.param.name; });

TEST(TranscriptStream, LimitsAreInclusive) {
  // The first chunk is the limit plus 2 bytes with its line break, and the second is the total
  // less the limit less 2, so together they make exactly kMaxTranscriptStreamBytes.
  TranscriptStream stream;
  // A line of exactly one more byte than the limit is still taken.
  auto fed = feed(stream, {std::string(kMaxTranscriptStreamLine + 1, 'a') + "\n",
                           std::string(kMaxTranscriptStreamBytes - kMaxTranscriptStreamLine - 2, '\n')});
  EXPECT_FALSE(fed.error);
  // A second stream is needed because the first has used up its byte total.
  TranscriptStream text;
  EXPECT_EQ(feed(text, {delta(std::string(kMaxTranscriptText, 'a'))}).results[0]->size(), kMaxTranscriptText);
}

}  // namespace
}  // namespace parlune::ai::stt
