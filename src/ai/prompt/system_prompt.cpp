/*
 * Builds the system prompt of an answer request by appending blocks to one string in a fixed
 * order. The mode picks the opening: a shared header with a role, the meeting or translator
 * template, or the interview template. Spoken-style rules, plan and reference data, the expected
 * language and the closing rules follow where the context calls for them. Profile, plan and
 * reference texts are outside material, so they are escaped or written as tag-safe JSON before
 * they go in.
 */
#include "ai/prompt/system_prompt.h"

#include <nlohmann/json.hpp>

#include "ai/prompt/answer_prompt_texts.h"
#include "ai/prompt/prompt_template.h"
#include "ai/prompt/prompt_text.h"
#include "base/unicode_text.h"

namespace parlune::ai {

using assistant::AnswerStyle;
using assistant::AssistantMode;
namespace texts = prompt_texts;

namespace {

// Holds views only, so the texts behind them must outlive it.
struct ModeRole {
  std::string_view label;
  std::string_view rule;
};

// The role of each mode that opens with answer_prompt_header.
std::optional<ModeRole> conversation_role(AssistantMode mode) {
  switch (mode) {
    case AssistantMode::sales: return ModeRole{texts::kSalesLabel, texts::kSalesRule};
    case AssistantMode::client: return ModeRole{texts::kClientLabel, texts::kClientRule};
    case AssistantMode::presentation: return ModeRole{texts::kPresentationLabel, texts::kPresentationRule};
    case AssistantMode::support: return ModeRole{texts::kSupportLabel, texts::kSupportRule};
    case AssistantMode::casual: return ModeRole{texts::kCasualLabel, texts::kCasualRule};
    // Interview, technical, meeting and translate end here; the caller picks their opening itself.
    default: return std::nullopt;
  }
}

// Only a text of length zero takes the fallback; one of blanks is kept. The fallback goes in
// unescaped, while "R&D" becomes "R&amp;D".
std::string escaped_or(std::string_view text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : escape_prompt_text(text);
}

void append_interview_template(std::string& out, const AnswerPromptContext& context) {
  const std::string name = escaped_or(context.candidate_name, "Candidate");
  const std::string job_title = escaped_or(context.job_title, "Applicant");
  const std::string job_description = escaped_or(context.job_description, "None provided.");
  const std::string resume = escaped_or(context.resume, "None provided.");
  const std::string notes = escaped_or(context.notes, "None.");
  const std::string instructions = escaped_or(context.custom_instructions, "None.");
  // The template values are views, so the escaped texts and this number are kept in locals that
  // live through the render call.
  const std::string ceiling = std::to_string(context.word_ceiling);
  render_prompt_template(out, texts::kInterviewTemplate,
                         {{"candidate name", name},
                          {"job title", job_title},
                          {"job description", job_description},
                          {"resume", resume},
                          {"notes", notes},
                          {"custom instructions", instructions},
                          {"answer language", context.answer_language},
                          {"translation language", context.translation_language},
                          {"word ceiling", ceiling},
                          {"coding language", context.coding_language.value_or("Rust")}});
}

std::string_view style_block(AnswerStyle style) {
  switch (style) {
    case AnswerStyle::natural: return texts::kNaturalStyleBlock;
    case AnswerStyle::professional: return texts::kProfessionalStyleBlock;
    case AnswerStyle::direct: return texts::kDirectStyleBlock;
  }
  // Reached only by a value outside the three named styles, which then reads as natural.
  return texts::kNaturalStyleBlock;
}

// Expects a conversation mode. The style block comes before the policy, and the register of the
// answer language after it.
void append_spoken_blocks(std::string& out, const AnswerPromptContext& context) {
  const std::string ceiling = std::to_string(context.word_ceiling);
  out += texts::kCapturedSpeechBlock;
  out += style_block(context.config.answerStyle);
  render_prompt_template(out, texts::kSpokenPolicyTemplate,
                         {{"prompt version", texts::kPromptVersion}, {"word ceiling", ceiling}});

  // The match is exact: "english" in lower case would get the generic register and no examples.
  const bool indonesian = context.answer_language == "Indonesian";
  const bool english = context.answer_language == "English";
  out += indonesian ? texts::kIndonesianRegisterBlock
         : english  ? texts::kEnglishRegisterBlock
                    : texts::kGenericRegisterBlock;
  // Examples exist for two languages and go only with the natural style: a professional English
  // answer gets the English register without them.
  if (context.config.answerStyle == AnswerStyle::natural && (indonesian || english)) {
    out += texts::kStyleExamplesHeader;
    out += indonesian ? texts::kIndonesianStyleExamples : texts::kEnglishStyleExamples;
    out += texts::kStyleExamplesClosing;
  }
}

// Only the data is escaped; the opening and closing carry the block's own tags. A "</x>" inside
// the data becomes "&lt;/x&gt;" and cannot end the block early.
void append_data_block(std::string& out, std::string_view opening, std::string_view data, std::string_view closing) {
  out += opening;
  append_escaped_prompt_text(out, data);
  out += closing;
}

}  // namespace

// Unlike the interview template, this header uses no fallback words: an empty resume is written as
// "facts": "". The job description is not part of it.
std::string answer_prompt_header(const AnswerPromptContext& context, std::string_view mode_label,
                                 std::string_view mode_rule) {
  // Profile text is written as tag-safe JSON, so a "</...>" in it cannot end a
  // block of the prompt; the JSON still decodes to the profile's own text.
  const std::string profile = prompt_json(nlohmann::json{{"facts", context.resume},
                                                         {"name", context.candidate_name},
                                                         {"notes", context.notes},
                                                         {"preferences", context.custom_instructions},
                                                         {"role", context.job_title}});
  std::string out;
  render_prompt_template(out, texts::kConversationHeaderTemplate,
                         {{"mode label", mode_label},
                          {"answer language", context.answer_language},
                          {"mode rule", mode_rule},
                          {"profile JSON", profile}});
  return out;
}

std::string build_answer_system_prompt(const AnswerPromptContext& context) {
  const AssistantMode mode = context.config.mode;
  std::string out;
  // Saves repeated growth while the blocks are appended; it does not limit the length.
  out.reserve(12000);

  if (const auto role = conversation_role(mode)) {
    out += answer_prompt_header(context, role->label, role->rule);
  } else if (mode == AssistantMode::meeting) {
    render_prompt_template(out, texts::kMeetingTemplate, {{"answer language", context.answer_language}});
  } else if (mode == AssistantMode::translate) {
    render_prompt_template(out, texts::kTranslatorTemplate, {{"answer language", context.answer_language}});
  } else {
    // Interview and technical share this opening.
    append_interview_template(out, context);
  }
  out += texts::kProsePunctuationBlock;

  // Interview and technical count as conversation modes too, so they get these blocks after their
  // own template; meeting and translate do not.
  if (is_conversation_mode(mode)) append_spoken_blocks(out, context);
  if (!context.plan_context.empty()) {
    append_data_block(out, texts::kPlanBlockOpening, context.plan_context, texts::kPlanBlockClosing);
  }
  if (!context.reference_documents.empty()) {
    append_data_block(out, texts::kReferencesBlockOpening, context.reference_documents, texts::kReferencesBlockClosing);
  }
  render_prompt_template(out, texts::kExpectedLanguageTemplate, {{"source language", context.config.sourceLanguage}});

  if (context.config.translations) {
    // The translator's output is already a translation, so it takes no translation block. Leaving
    // here skips nothing else, as the blocks below belong to other modes.
    if (mode == AssistantMode::translate) return out;
    render_prompt_template(out, texts::kTranslationTemplate, {{"translation language", context.translation_language}});
  }
  if (mode == AssistantMode::interview || mode == AssistantMode::technical) {
    const bool no_profile_evidence =
        base::trim_unicode_space(context.resume).empty() && base::trim_unicode_space(context.notes).empty();
    // A resume and notes holding only blanks count as no evidence, but a job title or description
    // does not change the result. Recent speech in the session memory is enough to leave the block
    // out.
    if (no_profile_evidence && !session::has_recent_speech(context.memory)) out += texts::kNoEvidenceBlock;
  }
  // The meeting template took only the answer language, and this mode skips the spoken blocks, so
  // its word ceiling enters here.
  if (mode == AssistantMode::meeting) {
    render_prompt_template(out, texts::kMeetingNotesTemplate, {{"word ceiling", std::to_string(context.word_ceiling)}});
  }
  return out;
}

}  // namespace parlune::ai
