// The prompt the cloud transcription request carries: the conversation's
// context and the glossary terms, cut to at most 800 bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace parlune::ai::stt {

inline constexpr std::size_t kMaxTranscriptionPromptBytes = 800;

// Nothing when there is neither context nor a term. A longer text is cut
// before the last space within the limit, else at the last character boundary.
std::optional<std::string> transcription_prompt(const std::optional<std::string>& context,
                                                const std::vector<std::string>& glossary_terms);

}  // namespace parlune::ai::stt
