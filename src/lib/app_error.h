// The one error value that leaves the core: a kind, a message id the pages look
// up in their message table, and optional details. Written as {code, messageId, details?}.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace parlune::lib {

struct AppError {
  std::string kind;                    // UpperCamelCase word, written as `code`
  std::string message_id;              // "error.…" in its exact case, written as `messageId`
  std::optional<std::string> details;  // written only when present, never as null

  bool operator==(const AppError&) const = default;
};

// A value whose display text can become the details of an AppError. Inner error
// types provide a `display` function found by argument-dependent lookup.
template <class T>
concept HasDisplayText = requires(const T& value) {
  { display(value) } -> std::convertible_to<std::string>;
};

AppError app_error(std::string_view kind, std::string_view message_id, std::string_view details);
AppError app_error_with_details(std::string_view kind, std::string_view message_id,
                                std::string details);
AppError app_error_owned(std::string_view kind, std::string message_id,
                         std::optional<std::string> details);
AppError app_error_plain(std::string_view kind, std::string_view message_id);
AppError app_error_coded(std::string_view kind, std::string message_id);

template <HasDisplayText T>
AppError app_error_from_display(std::string_view kind, std::string_view message_id,
                                const T& value) {
  return app_error_with_details(kind, message_id, std::string(display(value)));
}

// Families that derive the message id from a reason word of the raising feature.
AppError account_error(std::string_view account_kind);  // "error.account.<kind>", no details
AppError practice_error(std::string_view reason);       // Practice, "error.practice.<reason>"
AppError voice_follow_error(std::string_view reason);   // VoiceFollow, "error.voiceFollow.<reason>"
AppError analysis_error(std::string_view reason);  // JobAnalysis, "error.analysis.<r>", details "analysis.<r>"

// Display form: "Kind: message.id" and, with details, " (details)" shown raw.
std::string app_error_text(const AppError& error);

// The JSON form, members in the order code, messageId, details; `to_json` lets it
// sit inside an ordered payload (the order is part of the wire form).
nlohmann::ordered_json app_error_json(const AppError& error);
void to_json(nlohmann::ordered_json& out, const AppError& error);
// The same form written into a JSON text that is being written.
void write_app_error(json::Writer& writer, const AppError& error);
// Lets a record hold an AppError in this form.
inline void write_record_json(json::Writer& writer, const AppError& error) { write_app_error(writer, error); }

}  // namespace parlune::lib
