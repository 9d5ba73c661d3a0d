// One mock interview of the practice window, travelling and stored as one JSON
// document: its set-up, the turns with their answers, earlier answers of turns
// answered again, and the feedback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "practice/practice_analysis_record.h"
#include "practice/practice_feedback_record.h"
#include "records/record.h"

namespace parlune::practice {

struct PracticeDelivery {
  std::uint32_t durationMs = 0;
  std::uint32_t speakingMs = 0;
  std::uint32_t longPauses = 0;  // silences of at least one second between speech

  bool operator==(const PracticeDelivery&) const = default;
};
PARLUNE_RECORD(PracticeDelivery, durationMs, speakingMs, longPauses)

// One recorded and transcribed answer.
struct PracticeRecording {
  std::string answer;
  PracticeDelivery delivery;

  bool operator==(const PracticeRecording&) const = default;
};
PARLUNE_RECORD(PracticeRecording, answer, delivery)

struct PracticeAttempt {
  std::uint32_t turn = 0;  // index into the run's turns, checked by the save command
  std::string answer;

  bool operator==(const PracticeAttempt&) const = default;
};
PARLUNE_RECORD(PracticeAttempt, turn, answer)

struct PracticeTurn {
  std::string question;
  std::string answer;
  std::optional<PracticeDelivery> delivery;

  bool operator==(const PracticeTurn&) const = default;
};
PARLUNE_RECORD(PracticeTurn, question, answer, delivery)
constexpr records::Rules json_rules(const PracticeTurn*) { return {.defaulted = {"delivery"}}; }

struct PracticeSetup {
  std::string language;  // "en" or "id", checked by the practice commands
  std::string focus;
  std::string position;
  std::string company;
  std::optional<std::string> profileId;
  std::optional<std::string> planId;
  std::optional<PracticeAnalysis> analysis;

  bool operator==(const PracticeSetup&) const = default;
};
PARLUNE_RECORD(PracticeSetup, language, focus, position, company, profileId, planId, analysis)
constexpr records::Rules json_rules(const PracticeSetup*) { return {.defaulted = {"analysis"}}; }

struct PracticeRun {
  std::string id;
  std::int64_t startedAt = 0;
  PracticeSetup setup;
  std::vector<PracticeTurn> turns;
  std::vector<PracticeAttempt> previous;  // required, though usually empty
  std::optional<PracticeFeedback> feedback;

  bool operator==(const PracticeRun&) const = default;
};
PARLUNE_RECORD(PracticeRun, id, startedAt, setup, turns, previous, feedback)

}  // namespace parlune::practice
