/*
 * Joins the context and the glossary into one prompt and shortens it to the byte limit. The
 * glossary stands last, so a cut takes its final terms first.
 */
#include "ai/stt/openai/transcription_prompt.h"

#include <string_view>

#include "base/unicode_text.h"
#include "base/utf8.h"

namespace parlune::ai::stt {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined.append(separator);
    joined.append(parts[i]);
  }
  return joined;
}

}  // namespace

std::optional<std::string> transcription_prompt(const std::optional<std::string>& context,
                                                const std::vector<std::string>& glossary_terms) {
  std::vector<std::string> parts;
  if (context) {
    const std::string_view trimmed = base::trim_unicode_space(*context);
    if (!trimmed.empty()) parts.emplace_back(trimmed);
  }
  // Context "Budget call" with the terms "churn" and "runway" gives "Budget call. ", a line feed,
  // then "Glossary: churn, runway".
  if (!glossary_terms.empty()) parts.push_back("\nGlossary: " + join(glossary_terms, ", "));
  if (parts.empty()) return std::nullopt;

  std::string prompt = join(parts, ". ");
  if (prompt.size() <= kMaxTranscriptionPromptBytes) return prompt;
  // The limit counts bytes, so the cut first moves back to where no UTF-8 character is split.
  const std::size_t boundary = base::floor_char_boundary(prompt, kMaxTranscriptionPromptBytes);
  const std::size_t space = std::string_view(prompt).substr(0, boundary).rfind(' ');
  prompt.resize(space == std::string_view::npos ? boundary : space);
  return prompt;
}

}  // namespace parlune::ai::stt
