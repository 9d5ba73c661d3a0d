/*
 * Runs two parsers over single JSON events: one looks for a piece of answer text, the other for
 * token counts. Each table row pairs an event, kept as raw text, with the exact optional the
 * parser must give. The parameterized test parses the text and compares the whole optional, so a
 * nullopt row demands that nothing is found. Rows share no state.
 */
#include "ai/llm/openai/stream_event.h"

#include <gtest/gtest.h>

namespace parlune::ai::llm {
namespace {

using nlohmann::json;

struct DeltaCase {
  const char* event;
  std::optional<std::string> delta;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const DeltaCase& c, std::ostream* out) { *out << c.event; }

class StreamDelta : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(StreamDelta, FindsTheText) { EXPECT_EQ(parse_stream_delta(json::parse(GetParam().event)), GetParam().delta); }

// The numeric delta row shows that output_text is no fallback once the type is
// response.output_text.delta. In a chat chunk, null content or empty choices do fall through to
// it, giving "d" and "e". Unexpected shapes give nullopt and must not throw.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDelta,
    ::testing::Values(DeltaCase{R"({"type":"response.output_text.delta","delta":"a"})", "a"},
                      DeltaCase{R"({"type":"response.output_text.delta","delta":5,"output_text":"b"})", std::nullopt},
                      DeltaCase{R"({"choices":[{"delta":{"content":"c"}}]})", "c"},
                      DeltaCase{R"({"choices":[{"delta":{"content":null}}],"output_text":"d"})", "d"},
                      DeltaCase{R"({"choices":[],"output_text":"e"})", "e"},
                      DeltaCase{R"({"choices":[{"delta":"x"}]})", std::nullopt}, DeltaCase{R"(["a"])", std::nullopt},
                      DeltaCase{R"({"type":"response.created"})", std::nullopt}));

struct UsageCase {
  const char* event;
  std::optional<ChatUsage> usage;
};
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.event; }

class StreamUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(StreamUsage, ReadsTheCounts) { EXPECT_EQ(parse_stream_usage(json::parse(GetParam().event)), GetParam().usage); }

// The middle count of ChatUsage is the cached part: 20, 8, 7 has 8 of them. Counts are capped, so
// 5000000000 becomes 4294967295. A negative, fractional or absent main count voids the whole
// result, while a cached count of -3 just becomes 0. A top-level usage that is null still blocks
// the nested ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamUsage,
    ::testing::Values(
        UsageCase{R"({"choices":[],"usage":{"prompt_tokens":12,"completion_tokens":5}})", ChatUsage{12, 0, 5}},
        UsageCase{R"({"x_groq":{"usage":{"prompt_tokens":3,"completion_tokens":4}}})", ChatUsage{3, 0, 4}},
        UsageCase{R"({"usage":null,"x_groq":{"usage":{"prompt_tokens":3,"completion_tokens":4}}})", std::nullopt},
        UsageCase{R"({"usage":{"prompt_tokens":-1,"completion_tokens":4}})", std::nullopt},
        UsageCase{R"({"usage":{"prompt_tokens":1.5,"completion_tokens":4}})", std::nullopt},
        UsageCase{R"({"usage":{"prompt_tokens":1}})", std::nullopt},
        UsageCase{R"({"usage":{"prompt_tokens":5000000000,"completion_tokens":4294967295}})",
                  ChatUsage{4294967295U, 0, 4294967295U}},
        UsageCase{R"({"type":"response.completed","response":{"usage":{"input_tokens":20,"output_tokens":7,
                     "input_tokens_details":{"cached_tokens":8}}}})",
                  ChatUsage{20, 8, 7}},
        UsageCase{R"({"type":"response.failed","response":{"usage":{"input_tokens":2,"output_tokens":1,
                     "input_tokens_details":{"cached_tokens":-3}}}})",
                  ChatUsage{2, 0, 1}},
        UsageCase{R"({"type":"response.output_text.delta","response":{"usage":{"input_tokens":2,"output_tokens":1}}})",
                  std::nullopt},
        UsageCase{
            R"({"type":"response.completed","usage":null,"response":{"usage":{"input_tokens":2,"output_tokens":1}}})",
            std::nullopt}));

}  // namespace
}  // namespace parlune::ai::llm
