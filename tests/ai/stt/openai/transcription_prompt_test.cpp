/*
 * Checks how transcription_prompt builds one optional prompt from a context text and glossary
 * terms, and how it shortens a long context.
 */
#include "ai/stt/openai/transcription_prompt.h"

#include <gtest/gtest.h>

namespace parlune::ai::stt {
namespace {

// The context is trimmed and gets a full stop only when a glossary follows. A context of spaces
// alone counts as absent, and with no terms either there is no prompt.
TEST(TranscriptionPrompt, JoinsContextAndGlossary) {
  const std::vector<std::string> terms = {"Kubernetes", "gRPC"};
  EXPECT_EQ(transcription_prompt(std::nullopt, terms), "\nGlossary: Kubernetes, gRPC");
  EXPECT_EQ(transcription_prompt(std::string("  Backend interview \n"), terms),
            "Backend interview. \nGlossary: Kubernetes, gRPC");
  EXPECT_EQ(transcription_prompt(std::string("Backend interview"), {}), "Backend interview");
  EXPECT_EQ(transcription_prompt(std::string(" \t "), {}), std::nullopt);
  EXPECT_EQ(transcription_prompt(std::nullopt, {}), std::nullopt);
}

TEST(TranscriptionPrompt, CutsLongTextsAt800Bytes) {
  EXPECT_EQ(transcription_prompt(std::string(800, 'a'), {})->size(), 800U);
  EXPECT_EQ(transcription_prompt(std::string(900, 'a'), {}), std::string(800, 'a'));
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += "\xe2\x82\xac";  // 900 bytes of three-byte characters
  // 800 bytes would split a character: 266 characters of 3 bytes end at 798, the next at 801.
  EXPECT_EQ(transcription_prompt(euros, {}), euros.substr(0, 798));
  // Before the last space within the limit; the space is not kept.
  const std::string words = std::string(500, 'a') + " " + std::string(200, 'b') + " " + std::string(300, 'c');
  // The last space within 800 bytes is at offset 701 (500 + 1 + 200), so the text ends there.
  EXPECT_EQ(transcription_prompt(words, {}), std::string(500, 'a') + " " + std::string(200, 'b'));
}

}  // namespace
}  // namespace parlune::ai::stt
