// The five support commands: arguments checked here, before any request, then
// one support request each. Nothing is stored and no event is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account/account_state.h"
#include "account/support/support_ticket_record.h"

namespace parlune::account {

inline constexpr std::size_t kMaxSupportBodyChars = 4000;
inline constexpr std::size_t kMaxSupportSubjectChars = 120;
inline constexpr std::size_t kMaxSupportContactBytes = 160;

// A ticket id as it goes into a path: as typed, but for the braces, which go
// out percent-encoded as a URL Standard client writes them.
std::string support_path_id(std::string_view id);

Result<std::vector<SupportTicket>, lib::AppError> support_list(AccountState& state);
Result<SupportDetail, lib::AppError> support_detail(AccountState& state, std::string_view ticket_id);
Result<SupportDetail, lib::AppError> support_create(AccountState& state, const SupportCreate& input);
Result<SupportDetail, lib::AppError> support_reply(AccountState& state, std::string_view ticket_id,
                                                   std::string_view request_id, std::string_view body);
Result<SupportDetail, lib::AppError> support_cancel(AccountState& state, std::string_view ticket_id,
                                                    std::uint32_t revision);

}  // namespace parlune::account
