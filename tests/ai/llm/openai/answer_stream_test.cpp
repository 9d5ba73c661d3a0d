/*
 * Feeds pieces of a server-sent event stream to AnswerStreamReader and checks the texts, the usage
 * and the state that come out. The helper read() keeps one reader for all chunks of a call, so a
 * line cut between two chunks must be joined inside the reader. It stops at the first error or at
 * the first progress other than More, and a test then looks at what was gathered up to there.
 * Refused streams are table cases compared by their whole error.
 */
#include "ai/llm/openai/answer_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_ai_server.h"

namespace parlune::ai::llm {
namespace {

using Progress = AnswerStreamReader::Progress;

struct Read {
  std::vector<std::string> texts;
  std::vector<ChatUsage> usages;
  std::optional<Progress> progress;  // of the last chunk fed
  std::optional<ProviderError> error;
};

Read read(const std::vector<std::string>& chunks) {
  AnswerStreamReader reader;
  Read out;
  for (const auto& chunk : chunks) {
    auto progress = reader.feed(chunk, [&](AnswerEvent&& event) {
      // Any event that is not text is taken as usage.
      if (event.kind == AnswerEvent::Kind::Text)
        out.texts.push_back(event.text);
      else
        out.usages.push_back(event.usage);
      return true;
    });
    if (!progress) {
      out.error = progress.error();
      return out;
    }
    out.progress = *progress;
    // Complete ends the reading, so chunks after the end marker are not fed.
    if (*progress != Progress::More) return out;
  }
  return out;
}

TEST(AnswerStream, OneDeltaThenDone) {
  auto out = read({"data: {\"type\":\"response.output_text.delta\",\"delta\":\"Hi\"}\n\ndata: [DONE]\n"});
  EXPECT_EQ(out.texts, std::vector<std::string>{"Hi"});
  EXPECT_EQ(out.progress, Progress::Complete);
}

TEST(AnswerStream, SkipsOtherLinesAndJoinsSplitLines) {
  // Only "A" may come out. The field name DATA in capitals does not count as data, JSON that does
  // not parse is skipped without an error, and an empty delta gives no event. The content key is
  // cut into "con" and "tent" across two chunks, and [DONE] is accepted without a space before it.
  auto out =
      read({": comment\nevent: response.output_text.delta\nDATA: {\"output_text\":\"no\"}\n"
            "data: {\"output_text\":\"not json\"\n",
            "data:  {\"choices\":[{\"delta\":{\"con", "tent\":\"A\"}}]}  \r\n",
            "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n", "data:[DONE]\r\n"});
  EXPECT_FALSE(out.error);
  EXPECT_EQ(out.texts, std::vector<std::string>{"A"});
  EXPECT_EQ(out.progress, Progress::Complete);
}

TEST(AnswerStream, UnicodeWhiteSpaceAroundLinesAndPayloads) {
  auto out = read({"\u3000data:\u00a0{\"output_text\":\"x\"}\u2003\n", "\tdata: [DONE]\u0085\n"});
  EXPECT_FALSE(out.error);
  EXPECT_EQ(out.texts, std::vector<std::string>{"x"});
  EXPECT_EQ(out.progress, Progress::Complete);
}

TEST(AnswerStream, LineEndingAtTheChunkEndIsComplete) {
  // The second chunk ends with the line's own newline, so the text must come out at once without a
  // further chunk. No end marker was sent, hence More.
  auto out = read({test::responses_delta("a").substr(0, 40), test::responses_delta("a").substr(40) + "\n"});
  EXPECT_EQ(out.texts, std::vector<std::string>{"a"});
  EXPECT_EQ(out.progress, Progress::More);
}

TEST(AnswerStream, UsageOfBothForms) {
  auto chat =
      read({test::chat_delta("x") +
            "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":12,\"completion_tokens\":5}}\n" + test::sse_done()});
  // The chat form's 12 and 5 land in the first and last field; the middle one stays 0 as nothing
  // was sent for it.
  EXPECT_EQ(chat.usages, std::vector<ChatUsage>{(ChatUsage{12, 0, 5})});
  auto responses = read({test::responses_delta("x") + test::responses_completed(20, 7, 8)});
  // The helper takes 20, 7, 8 and the record holds 20, 8, 7, so swapped fields would show. The
  // completed event ends the stream without a [DONE].
  EXPECT_EQ(responses.usages, std::vector<ChatUsage>{(ChatUsage{20, 8, 7})});
  EXPECT_EQ(responses.progress, Progress::Complete);
}

struct Refusal {
  const char* name;
  std::vector<std::string> chunks;
  std::string message;
};
// GoogleTest would otherwise print the struct's raw bytes in its messages.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class AnswerStreamRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AnswerStreamRefusal, FailsWithItsText) {
  auto out = read(GetParam().chunks);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(*out.error, ProviderError::bad_response(GetParam().message));
}

const std::string kNoText = "The provider returned no text";
const std::string kIncomplete = "The provider could not complete the response. Retry the request.";

// A failure after some text is still an error, and the service's own message "x" is not passed on.
// PendingTooLarge feeds kMaxPendingSseBytes - 1 + 2 newlines, one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerStreamRefusal,
    ::testing::Values(
        Refusal{
            "DoneBeforeText", {"data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n", test::sse_done()}, kNoText},
        Refusal{"CompletedBeforeText", {test::responses_completed()}, kNoText},
        Refusal{"ErrorEvent", {"data: {\"type\":\"error\",\"message\":\"x\"}\n"}, kIncomplete},
        Refusal{"Failed", {test::responses_delta("a"), "data: {\"type\":\"response.failed\"}\n"}, kIncomplete},
        Refusal{"Incomplete", {"data: {\"type\":\"response.incomplete\"}\n"}, kIncomplete},
        Refusal{"InvalidUtf8", {"data: {\"output_text\":\"\xc3\x28\"}\n"}, "Invalid UTF-8 in SSE event"},
        // Over the limit even though the chunk holds complete lines.
        Refusal{
            "PendingTooLarge", {std::string(kMaxPendingSseBytes - 1, '\n') + "\n\n"}, "SSE event exceeds size limit"},
        Refusal{"LineTooLarge", {"data: " + std::string(kMaxPendingSseBytes, 'a')}, "SSE event exceeds size limit"}),
    [](const auto& info) { return info.param.name; });

// Exactly the limit in one chunk, one byte less than PendingTooLarge, must pass.
TEST(AnswerStream, PendingBufferMayReachTheLimit) {
  auto out = read({std::string(kMaxPendingSseBytes, '\n')});
  EXPECT_FALSE(out.error);
}

}  // namespace
}  // namespace parlune::ai::llm
