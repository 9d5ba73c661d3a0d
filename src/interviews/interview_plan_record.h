// One planned interview or meeting of a profile, and `Fields`, the reduced view
// of a stored plan that the job-requirement analysis reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/assistant_config_record.h"
#include "records/record.h"

namespace parlune::interviews {

enum class InterviewStatus { draft, scheduled, completed, cancelled };
PARLUNE_ENUM(InterviewStatus, draft, scheduled, completed, cancelled)

enum class InterviewFormat { online, onsite, phone };
PARLUNE_ENUM(InterviewFormat, online, onsite, phone)

// Lengths, links and dates are checked by the save and research commands.
struct InterviewPlan {
  std::string id;
  std::optional<assistant::AssistantMode> sessionMode;
  std::string profileId;
  std::optional<std::string> companyId;
  std::optional<std::string> introductionScriptId;  // a teleprompter script of the same profile
  std::string title;
  std::string position;
  std::string vacancy;
  std::string stage;
  InterviewFormat format = InterviewFormat::online;
  std::optional<std::int64_t> scheduledAt;  // Unix milliseconds, UTC
  std::string timeZone;
  std::uint32_t durationMinutes = 0;
  std::string location;
  std::string meetingUrl;
  std::string interviewer;
  std::string notes;
  std::string questions;
  std::string followUp;
  InterviewStatus status = InterviewStatus::draft;
  std::string sourceLanguage;
  std::string answerLanguage;
  std::string translationLanguage;
  bool translations = false;
  assistant::AnswerStyle answerStyle = assistant::AnswerStyle::natural;
  assistant::AnswerLength answerLength = assistant::AnswerLength::balanced;
  std::vector<std::string> preparation;  // done steps: "profile", "company", "questions", "audio"
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const InterviewPlan&) const = default;
};
PARLUNE_RECORD(InterviewPlan, id, sessionMode, profileId, companyId, introductionScriptId, title, position, vacancy,
               stage, format, scheduledAt, timeZone, durationMinutes, location, meetingUrl, interviewer, notes,
               questions, followUp, status, sourceLanguage, answerLanguage, translationLanguage, translations,
               answerStyle, answerLength, preparation, createdAt, updatedAt)

// Decoded from a stored plan payload; its `sessionMode` is any text.
struct Fields {
  std::string position;
  std::string stage;
  std::string vacancy;
  std::optional<std::string> sessionMode;

  bool operator==(const Fields&) const = default;
};
PARLUNE_RECORD(Fields, position, stage, vacancy, sessionMode)
constexpr records::Rules json_rules(const Fields*) { return {.defaulted = {"sessionMode"}}; }

}  // namespace parlune::interviews
