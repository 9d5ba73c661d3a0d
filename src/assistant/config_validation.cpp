/*
 * Checks a configuration in order of cost: first the names, ranges and glossary terms, which need
 * only the value itself, then the profile and references, which need the database. The first
 * failure ends the check.
 */
#include "assistant/config_validation.h"

#include "assistant/languages.h"
#include "base/unicode_text.h"
#include "db/profiles.h"
#include "knowledge/selected_references.h"
#include "lib/error_conversions.h"

namespace parlune::assistant {
namespace {

bool forbidden_in_term(char32_t c) { return c == U'<' || c == U'>' || c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The size limit counts bytes, not characters, so 64 bytes hold only 32 two-byte characters. The
// loop has no step of its own because next_char moves pos.
bool valid_term(const std::string& term) {
  if (base::is_blank(term) || term.size() > kMaxTranscriptionTermBytes) return false;
  for (std::size_t pos = 0; pos < term.size();) {
    if (forbidden_in_term(base::next_char(term, pos))) return false;
  }
  return true;
}

bool names_and_ranges_valid(const AssistantConfig& config) {
  for (const auto* language : {&config.sourceLanguage, &config.translationLanguage, &config.answerLanguage}) {
    if (!language_code(*language)) return false;
  }
  // A generationLimit of 0 or 500 passes and 501 fails; setupVersion may be 0 or 1.
  return is_coding_language(config.codingLanguage) && valid_transcription_terms(config.transcriptionTerms) &&
         config.generationLimit <= kMaxGenerationLimit && config.setupVersion <= 1;
}

}  // namespace

bool valid_transcription_terms(const std::vector<std::string>& terms) {
  if (terms.size() > kMaxTranscriptionTerms) return false;
  std::size_t bytes = 0;
  // The total binds separately: eight terms of 64 bytes reach 512, and one more byte fails.
  for (const auto& term : terms) bytes += term.size();
  if (bytes > kMaxTranscriptionTermsBytes) return false;
  for (const auto& term : terms) {
    if (!valid_term(term)) return false;
  }
  return true;
}

Result<void, lib::AppError> validate_assistant_config(const AssistantConfig& config, const db::DbRepo& db) {
  if (!names_and_ranges_valid(config)) {
    return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.preferences_invalid"));
  }
  if (config.profileId) {
    auto profile = lib::map_storage_result(db::get_profile(db, *config.profileId));
    if (!profile) return unexpected(std::move(profile.error()));
    if (!*profile) return unexpected(lib::plain_error(lib::ErrorKind::NotFound, "error.profile_not_found"));
  }
  // Called for its error alone; nothing it loads is passed on.
  if (auto references = knowledge::load_selected_references(db, config.profileId, config.knowledgeIds); !references) {
    return references;
  }
  return {};
}

}  // namespace parlune::assistant
