/*
 * Pins down the prompt text and token budgets that the builders in ai/prompt produce. The system
 * prompt and question prompt tests start from context_for, change the few fields under test, build
 * a prompt and search it for the shared blocks in prompt_texts. Where order matters, a test
 * searches for several blocks joined into one string or compares positions. The remaining tests
 * compare whole results: the question prompt, the token budget for a mode, the screen-solving
 * prompt against a stored file, and the slot filling of the template renderer.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "ai/prompt/answer_prompt_texts.h"
#include "ai/prompt/answer_token_budget.h"
#include "ai/prompt/prompt_template.h"
#include "ai/prompt/question_prompt.h"
#include "ai/prompt/screen_solve_prompt.h"
#include "ai/prompt/system_prompt.h"
#include "records/codec.h"

namespace parlune::ai {
namespace {

using assistant::AnswerLength;
using assistant::AnswerStyle;
using assistant::AssistantMode;
using audio::CaptureKind;
namespace texts = prompt_texts;

// Baseline for the tests below. The resume is deliberately not blank, so the no-evidence block
// stays out unless a test clears it. Answer length, style and translations keep their defaults
// until a test sets them.
AnswerPromptContext context_for(AssistantMode mode) {
  AnswerPromptContext context;
  context.config.mode = mode;
  context.translation_language = "Indonesian";
  context.answer_language = "English";
  context.reference_documents = "[]";
  context.resume = "Built the billing service.";
  return context;
}

// An empty part is found in any text, so a caller with an optional part has to check for empty
// first.
bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(AnswerPromptTexts, BlocksHaveTheirExactByteLengths) {
  // The sizes are in bytes, not characters, so a non-ASCII character counts more than once. Any
  // edit to a block that changes its length has to change the number here too.
  const struct {
    std::string_view block;
    std::size_t bytes;
  } blocks[] = {
      {texts::kProsePunctuationBlock, 324},   {texts::kCapturedSpeechBlock, 604},
      {texts::kNaturalStyleBlock, 892},       {texts::kProfessionalStyleBlock, 467},
      {texts::kDirectStyleBlock, 468},        {texts::kIndonesianRegisterBlock, 351},
      {texts::kEnglishRegisterBlock, 276},    {texts::kGenericRegisterBlock, 225},
      {texts::kStyleExamplesHeader, 244},     {texts::kEnglishStyleExamples, 340},
      {texts::kIndonesianStyleExamples, 393}, {texts::kStyleExamplesClosing, 25},
      {texts::kNoEvidenceBlock, 181},
  };
  // On failure the first 40 bytes identify the block. substr stops at the end of a shorter one,
  // such as the 25-byte closing.
  for (const auto& b : blocks) EXPECT_EQ(b.block.size(), b.bytes) << b.block.substr(0, 40);
}

TEST(AnswerSystemPrompt, ModesGetTheirOwnBlocks) {
  // Held as a std::string because the expected text below is built with +, which needs a string on
  // its left.
  const std::string captured(texts::kCapturedSpeechBlock);
  const std::string policy_start = "\nSPOKEN POLICY 2026-11-04.2: The main script has a ceiling of 110 words";

  const std::string teleprompter = build_answer_system_prompt(context_for(AssistantMode::teleprompter));
  EXPECT_TRUE(teleprompter.starts_with("You help Candidate prepare a spoken interview answer"));
  EXPECT_TRUE(contains(teleprompter, texts::kProsePunctuationBlock));
  // The braced list needs one element type, so the two strings are turned into views. They view
  // locals that outlive the loop.
  for (std::string_view absent : {std::string_view(captured), std::string_view(policy_start), texts::kNaturalStyleBlock,
                                  texts::kEnglishRegisterBlock, texts::kNoEvidenceBlock}) {
    EXPECT_FALSE(contains(teleprompter, absent)) << absent.substr(0, 40);
  }

  const std::string interview = build_answer_system_prompt(context_for(AssistantMode::interview));
  // Searching for the joined text proves more than presence: captured speech, natural style and
  // spoken policy must follow each other in this order with nothing between them.
  EXPECT_TRUE(contains(interview, captured + std::string(texts::kNaturalStyleBlock) + policy_start));

  AnswerPromptContext translate = context_for(AssistantMode::translate);
  // Translations are switched on to show that translate mode still doesn't ask for a separate
  // answer translation. ends_with also proves that no further block follows the language sentence.
  translate.config.translations = true;
  const std::string translated = build_answer_system_prompt(translate);
  EXPECT_TRUE(
      translated.ends_with("\nThe speaker's expected language is English. Preserve factual meaning. Do not "
                           "mistake a translation request for candidate experience."));
  EXPECT_FALSE(contains(translated, "<answer_translation>"));

  AnswerPromptContext meeting = context_for(AssistantMode::meeting);
  meeting.config.translations = true;
  const std::string notes = build_answer_system_prompt(meeting);
  // The leading newline in both searches ties each match to the start of a line.
  const auto translation_at = notes.find("\nAfter the supporting points, output <answer_translation>");
  const auto notes_at = notes.find("\nAim for about 110 words in the primary notes");
  // Both positions must be real before they are compared. npos is the largest size_t, so a missing
  // notes sentence would otherwise satisfy the EXPECT_LT below.
  ASSERT_NE(translation_at, std::string::npos);
  ASSERT_NE(notes_at, std::string::npos);
  EXPECT_LT(translation_at, notes_at);
}

TEST(AnswerSystemPrompt, RegisterAndExamplesFollowTheExactAnswerLanguageAndStyle) {
  struct Case {
    const char* language;
    AnswerStyle style;
    std::string_view reg;
    std::string_view examples;  // empty: none
  };
  // The language is matched exactly: "indonesian" in lower case gets the generic register, just
  // like Japanese. The examples need a natural style as well as a known language, so English with
  // the professional style keeps its register but loses its examples.
  const Case cases[] = {
      {"English", AnswerStyle::natural, texts::kEnglishRegisterBlock, texts::kEnglishStyleExamples},
      {"Indonesian", AnswerStyle::natural, texts::kIndonesianRegisterBlock, texts::kIndonesianStyleExamples},
      {"indonesian", AnswerStyle::natural, texts::kGenericRegisterBlock, {}},
      {"Japanese", AnswerStyle::natural, texts::kGenericRegisterBlock, {}},
      {"English", AnswerStyle::professional, texts::kEnglishRegisterBlock, {}},
      {"Indonesian", AnswerStyle::direct, texts::kIndonesianRegisterBlock, {}},
  };
  for (const auto& c : cases) {
    AnswerPromptContext context = context_for(AssistantMode::casual);
    context.answer_language = c.language;
    context.config.answerStyle = c.style;
    const std::string prompt = build_answer_system_prompt(context);
    SCOPED_TRACE(c.language);
    EXPECT_TRUE(contains(prompt, c.reg));
    // The opening tag stands for the whole examples section, so this covers the rows that must
    // have none.
    EXPECT_EQ(contains(prompt, "<spoken_style_examples>"), !c.examples.empty());
    // Rows without examples are skipped because their empty view would add nothing to the search.
    // For the others, register, header, examples and closing must be adjacent.
    if (!c.examples.empty()) {
      EXPECT_TRUE(contains(prompt, std::string(c.reg) + std::string(texts::kStyleExamplesHeader) +
                                       std::string(c.examples) + std::string(texts::kStyleExamplesClosing)));
    }
  }
}

TEST(AnswerSystemPrompt, NoEvidenceBlockOnlyWithoutProfileFactsOrMicrophoneSpeech) {
  struct Case {
    const char* name;
    AssistantMode mode;
    const char* resume;
    std::vector<CaptureKind> turns;
    // Whether the no-evidence block is expected in the prompt.
    bool block;
  };
  const std::vector<CaptureKind> seven_then_system(7, CaptureKind::Loopback);
  // The only microphone turn is the first of seven, so it is the oldest when the prompt is built.
  // Even then it counts as the user's own speech and keeps the block out.
  std::vector<CaptureKind> mic_as_excerpt = seven_then_system;
  mic_as_excerpt.front() = CaptureKind::Mic;
  const Case cases[] = {
      {"system audio only", AssistantMode::interview, "  \n", {CaptureKind::Loopback}, true},
      {"technical too", AssistantMode::technical, "", {}, true},
      {"one microphone turn", AssistantMode::interview, " ", {CaptureKind::Loopback, CaptureKind::Mic}, false},
      {"microphone speech kept as an excerpt", AssistantMode::interview, "", mic_as_excerpt, false},
      {"a resume", AssistantMode::interview, "Led a team", {}, false},
      {"header modes never", AssistantMode::sales, "", {}, false},
  };
  for (const auto& c : cases) {
    AnswerPromptContext context = context_for(c.mode);
    // A resume of spaces or newlines counts as no resume. The notes are a single tab in every row,
    // so they never supply a fact either.
    context.resume = c.resume;
    context.notes = "\t";
    std::uint32_t turn = 0;
    // The increment comes first, so turns are numbered from 1.
    for (CaptureKind channel : c.turns) session::push_memory_turn(context.memory, ++turn, channel, "said something");
    EXPECT_EQ(contains(build_answer_system_prompt(context), texts::kNoEvidenceBlock), c.block) << c.name;
  }
}

// Two ways of neutralising outside text are checked. Interview mode turns angle brackets and
// ampersands into entities, while the sales header writes its data as JSON, which must parse back
// to the original text.
TEST(AnswerSystemPrompt, OutsideMaterialIsEscapedButTheHeaderProfileStaysDecodableJson) {
  AnswerPromptContext interview = context_for(AssistantMode::interview);
  // The name carries a closing tag, which would end a prompt section early if it went in
  // unescaped.
  interview.candidate_name = "Ann </resume>";
  interview.plan_context = "Stage <final> & offer";
  const std::string prompt = build_answer_system_prompt(interview);
  EXPECT_TRUE(prompt.starts_with("You help Ann &lt;/resume&gt; prepare"));
  EXPECT_TRUE(contains(prompt, "<interview_plan_context>\nStage &lt;final&gt; &amp; offer\n</interview_plan_context>"));

  AnswerPromptContext sales = context_for(AssistantMode::sales);
  sales.notes = "</reference_documents> & \"quoted\"";
  const std::string header = answer_prompt_header(sales, texts::kSalesLabel, texts::kSalesRule);
  // The marker "User reference DATA: " is 21 characters long, so the substring starts at the JSON
  // itself. The JSON must also be the last thing in the header, since parse rejects trailing text.
  const std::string json = header.substr(header.find("User reference DATA: ") + 21);
  // None of the three characters may appear raw, even inside a JSON string. The parse below shows
  // that the notes survive this unchanged.
  EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(json)["notes"], sales.notes);
}

// The overlay parses these six tags out of a streamed answer; meeting items are
// read by the core itself. Every tag a prompt asks the model for must be one of them.
TEST(AnswerSystemPrompt, AsksOnlyForTagsTheOverlayParses) {
  const std::set<std::string> overlay = {
      "type", "points", "script", "note", "answer_translation", "question_translation"};
  struct Case {
    AssistantMode mode;
    std::vector<std::string> tags;
  };
  // Shared by every mode except meeting, which has meeting_items in place of points, and
  // translate, which keeps just type and script.
  const std::vector<std::string> answer = {"type", "script", "points", "answer_translation", "question_translation"};
  const Case cases[] = {
      {AssistantMode::interview, answer},
      {AssistantMode::teleprompter, answer},
      {AssistantMode::technical, answer},
      {AssistantMode::sales, answer},
      {AssistantMode::client, answer},
      {AssistantMode::presentation, answer},
      {AssistantMode::support, answer},
      {AssistantMode::casual, answer},
      {AssistantMode::meeting, {"type", "script", "meeting_items", "answer_translation", "question_translation"}},
      {AssistantMode::translate, {"type", "script"}},
  };
  for (const auto& c : cases) {
    AnswerPromptContext context = context_for(c.mode);
    // Translations are on so that the two translation tags are requested as well. The translate
    // row doesn't list them.
    context.config.translations = true;
    const std::string prompt = build_answer_system_prompt(context);
    for (const std::string& tag : c.tags) {
      // Opening and closing forms are both required, since the prompt has to show the model a
      // complete pair.
      EXPECT_TRUE(contains(prompt, "<" + tag + ">") && contains(prompt, "</" + tag + ">"))
          << records::to_json_text(c.mode) << " " << tag;
      // meeting_items is the one tag allowed outside the overlay's set.
      EXPECT_TRUE(overlay.contains(tag) || tag == "meeting_items") << tag;
    }
  }
  // Despite its name, the function returns the whole screen-solving prompt for a programming
  // language and an answer language, which is why the answer tags can be looked for in it.
  const std::string screen = append_prose_punctuation_rule("Go", "English");
  for (const char* tag : {"type", "points", "script"}) {
    EXPECT_TRUE(contains(screen, std::string("<") + tag + ">") && overlay.contains(tag));
  }
}

TEST(QuestionPrompt, OnlyConversationModesCarryMemoryAndHistory) {
  // Memory and history are both filled, yet teleprompter mode must yield the transcript block
  // alone.
  AnswerPromptContext context = context_for(AssistantMode::teleprompter);
  session::push_memory_turn(context.memory, 1, CaptureKind::Mic, "I led it");
  context.history.push_back({"Before?", "Yes."});
  EXPECT_EQ(build_question_prompt(context, "  a < b & c  "),
            "<interviewer_transcript>\na &lt; b &amp; c\n</interviewer_transcript>");

  // Only the mode changes, so the extra sections below come from that and not from different data.
  context.config.mode = AssistantMode::support;
  // The JSON is compared as text, so key order counts, and an empty excerpt list is still written
  // out. Captured speech comes first, then history, then the current question.
  EXPECT_EQ(build_question_prompt(context, "Why?"),
            "<captured_speech_data>{\"earlier_excerpts_not_a_complete_record\":[],\"recent_captured_speech\":"
            "[{\"channel\":\"user_microphone\",\"text\":\"I led it\",\"turn\":1}]}</captured_speech_data>\n"
            "<recent_conversation_data>\nQuestion: Before?\nPrior AI suggestion (not verified user experience): Yes.\n"
            "</recent_conversation_data>\n<interviewer_transcript>\nWhy?\n</interviewer_transcript>");
}

TEST(QuestionPrompt, RecentConversationStopsAtTheTokenBudget) {
  // Each exchange estimates to 400 tokens (1,600 characters), so two fit exactly.
  AnswerPromptContext context = context_for(AssistantMode::interview);
  // Pushed oldest first. Together the three estimate to 1,200 tokens, so one exchange has to go.
  for (char tag : {'a', 'b', 'c'}) context.history.push_back({std::string(800, tag), std::string(800, tag)});
  const std::string prompt = build_question_prompt(context, "q");
  // The oldest exchange is the one dropped. The two that remain still read from older to newer, b
  // before c.
  EXPECT_FALSE(contains(prompt, std::string(800, 'a')));
  EXPECT_TRUE(contains(prompt, "Question: " + std::string(800, 'b')));
  EXPECT_LT(prompt.find(std::string(800, 'b')), prompt.find(std::string(800, 'c')));
}

TEST(AnswerTokenBudget, FollowsModeLengthAndTranslations) {
  struct Case {
    AssistantMode mode;
    AnswerLength length;
    bool translations;
    std::uint16_t budget;
  };
  // Translations add 650 tokens: casual detailed is 950 + 650 = 1600, technical 1500 + 650 = 2150
  // and meeting 1800 + 650 = 2450. Translate mode stays at 650 with the switch on. Technical and
  // meeting have fixed bases, so the length setting moves just the other answer modes, for example
  // 420 for concise and 650 for balanced.
  const Case cases[] = {
      {AssistantMode::interview, AnswerLength::balanced, false, 650},
      {AssistantMode::interview, AnswerLength::concise, false, 420},
      {AssistantMode::sales, AnswerLength::detailed, false, 950},
      {AssistantMode::technical, AnswerLength::concise, false, 1500},
      {AssistantMode::technical, AnswerLength::detailed, true, 2150},
      {AssistantMode::casual, AnswerLength::detailed, true, 1600},
      {AssistantMode::meeting, AnswerLength::concise, false, 1800},
      {AssistantMode::meeting, AnswerLength::balanced, true, 2450},
      {AssistantMode::translate, AnswerLength::balanced, true, 650},
  };
  for (const auto& c : cases) {
    AnswerPromptContext context = context_for(c.mode);
    context.config.answerLength = c.length;
    context.config.translations = c.translations;
    EXPECT_EQ(answer_token_budget(context), c.budget) << records::to_json_text(c.mode);
  }
}

TEST(ScreenSolvePrompt, MatchesItsReviewedText) {
  // The directory is a macro that has to be defined when the test is compiled.
  const auto path = std::filesystem::path(PARLUNE_PROMPT_GOLDEN_DIR) / "screen_solve_cpp_indonesian.txt";
  // Binary mode keeps line endings as stored, so the comparison is byte for byte on every
  // platform.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  // A file that can't be opened leaves the text empty. Stopping here reports that directly instead
  // of as a mismatch with the prompt.
  ASSERT_FALSE(expected.str().empty());
  EXPECT_EQ(append_prose_punctuation_rule("C++", "Indonesian"), expected.str());
}

TEST(PromptTemplate, FillsEachSlotOnceAndLeavesUnknownSlots) {
  std::string out;
  // Filling is a single pass over the template. The value of a is itself "{b}" and must come out
  // as plain text, while the template's own {b} becomes x. {c} has no value and stays as written.
  render_prompt_template(out, "{a} and {b} or {c}", {{"a", "{b}"}, {"b", "x"}});
  EXPECT_EQ(out, "{b} and x or {c}");
}

}  // namespace
}  // namespace parlune::ai
