// profile_questions: three AI questions about facts a profile still lacks, the
// notes travelling as known answers. The reply text is answered as it came;
// nothing is stored.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "profile/profile_record.h"

namespace parlune::profile {

inline constexpr std::chrono::seconds kQuestionTimeLimit{45};
inline constexpr std::size_t kMaxQuestionReplyBytes = 8000;
inline constexpr std::uint32_t kQuestionOutputTokens = 500;

#ifdef PARLUNE_TESTING
// Shortens (or, with nothing, restores) the time limit of the next requests.
void set_question_time_limit_for_testing(std::optional<std::chrono::milliseconds> limit);
#endif

// The user message: the profile's texts under sorted keys, compact.
std::string question_request_data(const Profile& profile);

Result<std::string, lib::AppError> generate_profile_questions(const Profile& profile,
                                                              const std::optional<std::string>& language,
                                                              lib::AppHandle& app);

void register_question_commands(lib::CommandRegistry& commands);

}  // namespace parlune::profile
