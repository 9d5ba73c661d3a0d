// The assistant's own checks of a configuration before it is stored: names from
// the tables, glossary terms within their limits, the answer limit and setup
// version in range, and a profile and references that exist and belong
// together. The chosen plan is checked by interviews/. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"

namespace parlune::assistant {

inline constexpr std::size_t kMaxTranscriptionTerms = 24;
inline constexpr std::size_t kMaxTranscriptionTermBytes = 64;
inline constexpr std::size_t kMaxTranscriptionTermsBytes = 512;
inline constexpr std::uint32_t kMaxGenerationLimit = 500;

// At most 24 terms of at most 64 bytes, 512 bytes in all; none blank, none
// holding "<", ">" or a control character.
bool valid_transcription_terms(const std::vector<std::string>& terms);

// The first failed check's error: Validation / "error.preferences_invalid" for
// the names and ranges, then the profile and the references.
Result<void, lib::AppError> validate_assistant_config(const AssistantConfig& config, const db::DbRepo& db);

}  // namespace parlune::assistant
