#include "lib/app_error.h"

namespace parlune::lib {

AppError app_error(std::string_view kind, std::string_view message_id, std::string_view details) {
  return AppError{std::string(kind), std::string(message_id), std::string(details)};
}

AppError app_error_with_details(std::string_view kind, std::string_view message_id,
                                std::string details) {
  return AppError{std::string(kind), std::string(message_id), std::move(details)};
}

AppError app_error_owned(std::string_view kind, std::string message_id,
                         std::optional<std::string> details) {
  return AppError{std::string(kind), std::move(message_id), std::move(details)};
}

AppError app_error_plain(std::string_view kind, std::string_view message_id) {
  return AppError{std::string(kind), std::string(message_id), std::nullopt};
}

AppError app_error_coded(std::string_view kind, std::string message_id) {
  return AppError{std::string(kind), std::move(message_id), std::nullopt};
}

AppError account_error(std::string_view account_kind) {
  return app_error_coded(account_kind, "error.account." + std::string(account_kind));
}

AppError practice_error(std::string_view reason) {
  return app_error_coded("Practice", "error.practice." + std::string(reason));
}

AppError voice_follow_error(std::string_view reason) {
  return app_error_coded("VoiceFollow", "error.voiceFollow." + std::string(reason));
}

AppError analysis_error(std::string_view reason) {
  return app_error_owned("JobAnalysis", "error.analysis." + std::string(reason),
                         "analysis." + std::string(reason));
}

std::string app_error_text(const AppError& error) {
  std::string text = error.kind + ": " + error.message_id;
  if (error.details) {
    text += " (" + *error.details + ")";
  }
  return text;
}

nlohmann::ordered_json app_error_json(const AppError& error) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["code"] = error.kind;
  out["messageId"] = error.message_id;
  if (error.details) {
    out["details"] = *error.details;
  }
  return out;
}

void to_json(nlohmann::ordered_json& out, const AppError& error) { out = app_error_json(error); }

void write_app_error(json::Writer& writer, const AppError& error) {
  writer.begin_object();
  writer.key("code");
  writer.string(error.kind);
  writer.key("messageId");
  writer.string(error.message_id);
  if (error.details) {
    writer.key("details");
    writer.string(*error.details);
  }
  writer.end_object();
}

}  // namespace parlune::lib
