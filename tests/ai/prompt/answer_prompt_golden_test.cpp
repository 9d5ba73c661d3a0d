// The answer prompts are compared byte for byte with reviewed texts under
// golden/. After an intended change of a prompt, run the test with
// PARLUNE_UPDATE_GOLDEN=1 to rewrite them, and review the difference.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "ai/prompt/question_prompt.h"
#include "ai/prompt/system_prompt.h"
#include "records/codec.h"

namespace parlune::ai {
namespace {

const std::filesystem::path kGoldenDir = PARLUNE_PROMPT_GOLDEN_DIR;

// Binary mode keeps line endings as they are, which a byte for byte comparison needs. A file that
// cannot be opened gives an empty string, which expect_golden reports as missing.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each case has to hold every key read here, since operator[] on a const json must not be given an
// absent key. An unset coding language is therefore written as null.
AnswerPromptContext context_of(const nlohmann::json& c) {
  AnswerPromptContext context;
  context.config = records::from_value<assistant::AssistantConfig>(c["config"]).value();
  context.candidate_name = c["candidateName"];
  context.plan_context = c["planContext"];
  context.reference_documents = c["referenceDocuments"];
  context.job_title = c["jobTitle"];
  context.resume = c["resume"];
  context.job_description = c["jobDescription"];
  context.notes = c["notes"];
  context.custom_instructions = c["customInstructions"];
  context.translation_language = c["translationLanguage"];
  context.answer_language = c["answerLanguage"];
  if (!c["codingLanguage"].is_null()) context.coding_language = c["codingLanguage"];
  context.word_ceiling = c["wordCeiling"];
  for (const auto& exchange : c["history"]) context.history.push_back({exchange[0], exchange[1]});
  for (const auto& turn : c["memory"]) {
    // Any value other than "mic" counts as loopback.
    const auto channel = turn[1] == "mic" ? audio::CaptureKind::Mic : audio::CaptureKind::Loopback;
    session::push_memory_turn(context.memory, turn[0], channel, turn[2].get<std::string>());
  }
  return context;
}

void expect_golden(const std::string& actual, const std::string& file) {
  const auto path = kGoldenDir / file;
  // Only the presence of the variable is tested, so setting it to 0 rewrites the files too. In
  // this mode nothing is compared.
  if (std::getenv("PARLUNE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = read_file(path);
  // A failed ASSERT leaves only this helper, so the remaining prompts and cases are still checked.
  ASSERT_FALSE(expected.empty()) << "missing " << path;
  EXPECT_EQ(actual.size(), expected.size()) << file;
  EXPECT_EQ(actual, expected) << file;
}

TEST(AnswerPromptGolden, EveryConfigurationMatchesItsReviewedText) {
  const auto cases = nlohmann::json::parse(read_file(kGoldenDir / "cases.json"));
  // Keeps a shortened case list from passing with little or nothing compared.
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const std::string name = c["name"];
    SCOPED_TRACE(name);
    const AnswerPromptContext context = context_of(c);
    // A case named "x" is compared with x.system.txt and x.question.txt, so names must be unique
    // and usable as file names.
    expect_golden(build_answer_system_prompt(context), name + ".system.txt");
    expect_golden(build_question_prompt(context, c["question"].get<std::string>()), name + ".question.txt");
  }
}

}  // namespace
}  // namespace parlune::ai
