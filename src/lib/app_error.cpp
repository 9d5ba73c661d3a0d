/*
 * Builds AppError values and gives them their three outward forms: display text, a JSON object and
 * JSON written straight into a running writer. The builders for the feature families put a reason
 * word behind a fixed prefix and end in plain_error or detailed_error. The code word in every form
 * comes from kind_word, so it follows the one list of kinds.
 */
#include "lib/app_error.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace parlune::lib {

// The words and the enumerators are made from the same list in the same order, so a word's index
// is its enumerator's value: "Validation" is found at index 1 and gives ErrorKind::Validation. The
// comparison is case-sensitive.
std::optional<ErrorKind> error_kind_named(std::string_view word) {
  const auto found = std::find(kErrorKindWords.begin(), kErrorKindWords.end(), word);
  if (found == kErrorKindWords.end()) return std::nullopt;
  return static_cast<ErrorKind>(found - kErrorKindWords.begin());
}

std::ostream& operator<<(std::ostream& out, ErrorKind kind) { return out << kind_word(kind); }

AppError plain_error(ErrorKind kind, std::string_view message_id) {
  return AppError{kind, std::string(message_id), std::nullopt};
}

AppError detailed_error(ErrorKind kind, std::string_view message_id, std::string_view details) {
  return AppError{kind, std::string(message_id), std::string(details)};
}

AppError refusal(std::string_view details) { return detailed_error(ErrorKind::Validation, "error.internal", details); }

// The kind doubles as the reason: CodeExpired gives the message id "error.account.CodeExpired".
AppError account_error(ErrorKind account_kind) {
  return plain_error(account_kind, "error.account." + std::string(kind_word(account_kind)));
}

AppError practice_error(std::string_view reason) {
  return plain_error(ErrorKind::Practice, "error.practice." + std::string(reason));
}

AppError voice_follow_error(std::string_view reason) {
  return plain_error(ErrorKind::VoiceFollow, "error.voiceFollow." + std::string(reason));
}

// The reason goes into both the message id and the details: "empty" gives "error.analysis.empty"
// with the details "analysis.empty".
AppError analysis_error(std::string_view reason) {
  return detailed_error(ErrorKind::JobAnalysis, "error.analysis." + std::string(reason),
                        "analysis." + std::string(reason));
}

// For example, refusal("bad id") reads "Validation: error.internal (bad id)".
std::string app_error_text(const AppError& error) {
  std::string text = std::string(kind_word(error.kind)) + ": " + error.message_id;
  if (error.details) {
    text += " (" + *error.details + ")";
  }
  return text;
}

nlohmann::ordered_json app_error_json(const AppError& error) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["code"] = kind_word(error.kind);
  out["messageId"] = error.message_id;
  // Tests presence, not content: details that hold an empty string are still written.
  if (error.details) {
    out["details"] = *error.details;
  }
  return out;
}

// Found by the JSON library through argument-dependent lookup, so the name and signature must stay
// as they are.
void to_json(nlohmann::ordered_json& out, const AppError& error) { out = app_error_json(error); }

// Must keep the same keys, order and rule for absent details as app_error_json, since both produce
// the same wire form.
void write_app_error(json::Writer& writer, const AppError& error) {
  writer.begin_object();
  writer.key("code");
  writer.string(kind_word(error.kind));
  writer.key("messageId");
  writer.string(error.message_id);
  if (error.details) {
    writer.key("details");
    writer.string(*error.details);
  }
  writer.end_object();
}

}  // namespace parlune::lib
