/*
 * Checks the parser that turns configuration text into the stt, llm and vision layers, each with a
 * primary and a fallback model, or into an error message. The text built into the program must
 * itself parse. The result, good or failed, can then go through invalid_answer_model_error, which
 * replaces the parser's message with a fixed one.
 */
#include "ai/model_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace parlune::ai {
namespace {

using ::testing::HasSubstr;

TEST(ModelConfig, ShippedTextGivesTheSixModels) {
  // Pinning the length makes an edit that adds or drops characters show up here, even in a comment
  // that the parser skips.
  EXPECT_EQ(shipped_model_config().size(), 362U);
  EXPECT_TRUE(shipped_model_config().starts_with("# MirtoAI Model Configuration\n"));
  auto config = parse_model_config(shipped_model_config());
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->stt, (ModelLayer{"gpt-transcribe", "gpt-live-transcribe"}));
  EXPECT_EQ(config->llm, (ModelLayer{"gpt-6-luna", "gpt-5.6-luna"}));
  EXPECT_EQ(config->vision, (ModelLayer{"gpt-6.1-sol", "gpt-6-luna"}));
}

// The unknown key sits inside a table that is read, and the unknown table stands beside it;
// neither may disturb the layers.
TEST(ModelConfig, ExtraKeysAndTablesAreIgnored) {
  auto config = parse_model_config(R"([stt]
primary = "a"
fallback = "b"
[llm]
primary = "c"
fallback = "d"
timeout_secs = 30
[vision]
primary = "e"
fallback = "f"
[extra]
x = 1
)");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->llm, (ModelLayer{"c", "d"}));
}

struct Refusal {
  const char* text;
  const char* named;
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.named; }

class ModelConfigRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ModelConfigRefusal, FailsWithAMessageNamingTheFault) {
  auto config = parse_model_config(GetParam().text);
  ASSERT_FALSE(config);
  EXPECT_THAT(config.error(), HasSubstr(GetParam().named));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelConfigRefusal,
    ::testing::Values(Refusal{"[stt]\nprimary = \"a\"\nfallback = \"b\"\n[llm]\nprimary = \"a\"\nfallback = \"b\"\n"
                              "[vision]\nprimary = \"a\"\n",
                              "`fallback`"},
                      Refusal{"[stt]\nprimary = \"a\"\nfallback = \"b\"\n[llm]\nprimary = \"a\"\nfallback = \"b\"\n",
                              "`vision`"},
                      Refusal{"[stt]\nprimary = \"a\"\nprimary = \"c\"\nfallback = \"b\"\n", "line 3"},
                      Refusal{"stt = \"x\"\n", "expected a table"},
                      Refusal{"[stt]\nprimary = 5\nfallback = \"b\"\n", "`stt.primary`: expected a string"},
                      Refusal{"[stt\n", "line 1"}));

TEST(ModelConfig, InvalidAnswerModelErrorPassesAConfigAndRewordsAFailure) {
  EXPECT_TRUE(invalid_answer_model_error(parse_model_config(shipped_model_config())));
  auto failed = invalid_answer_model_error(parse_model_config("[stt\n"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            lib::detailed_error(lib::ErrorKind::Validation, "error.internal", "Model jawaban tidak valid."));
}

}  // namespace
}  // namespace parlune::ai
