// The follow-up question after an answer: the model's input, schema and task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "practice/practice_run_record.h"

namespace parlune::practice {

inline constexpr std::size_t kMaxFollowUpTurns = 3;
inline constexpr std::size_t kMaxPlannedQuestions = 4;
inline constexpr std::uint32_t kFollowUpTokens = 1536;
extern const char* const kFollowUpTask;

nlohmann::json follow_up_document(std::string_view focus, const std::vector<PracticeTurn>& turns,
                                  const std::vector<std::string>& planned, bool managed);
nlohmann::json follow_up_schema();

// The model's question when it is a usable one, exactly as written.
std::optional<std::string> usable_follow_up(const std::optional<std::string>& question);

}  // namespace parlune::practice
