/*
 * Checks the arguments of each support command, builds its path and JSON body, and sends it
 * through support_request, which also decodes the answer. A refused argument ends as a Response
 * error before the account is locked or anything is sent.
 */
#include "account/support/support_tickets.h"

#include "account/support/support_request.h"
#include "base/unicode_text.h"
#include "base/uuid.h"

namespace parlune::account {
namespace {

constexpr std::string_view kTickets = "/v1/support/tickets";

lib::AppError refused() { return account_error(AccountErrorKind::Response); }

// The id must have passed is_uuid_text, as it is joined into the path with only its braces
// encoded.
std::string ticket_path(std::string_view id, std::string_view tail = {}) {
  return std::string(kTickets) + "/" + support_path_id(id) + std::string(tail);
}

}  // namespace

// Just the braces are replaced, so "{ab}" becomes "%7Bab%7D"; a slash or question mark would go
// through unchanged and alter the address. The UUID check in the callers rules those out.
std::string support_path_id(std::string_view id) {
  std::string path;
  for (const char c : id) {
    if (c == '{') {
      path += "%7B";
    } else if (c == '}') {
      path += "%7D";
    } else {
      path += c;
    }
  }
  return path;
}

Result<std::vector<SupportTicket>, lib::AppError> support_list(AccountState& state) {
  return support_request<std::vector<SupportTicket>>(state, kTickets);
}

Result<SupportDetail, lib::AppError> support_detail(AccountState& state, std::string_view ticket_id) {
  if (!base::is_uuid_text(ticket_id)) return unexpected(refused());
  return support_request<SupportDetail>(state, ticket_path(ticket_id));
}

Result<SupportDetail, lib::AppError> support_create(AccountState& state, const SupportCreate& input) {
  if (!base::is_uuid_text(input.requestId)) return unexpected(refused());
  if (base::count_chars(input.body) > kMaxSupportBodyChars) return unexpected(refused());
  // The subject is counted in characters, the contact in bytes. Eighty letters "é" count as 80
  // towards the subject's 120, but in UTF-8 they fill all 160 bytes of the contact.
  if (base::count_chars(input.subject) > kMaxSupportSubjectChars || input.contact.size() > kMaxSupportContactBytes) {
    return unexpected(refused());
  }
  // The default nlohmann object sorts its keys, so the order written here does not decide the
  // order sent.
  const nlohmann::json body = {{"body", input.body},           {"category", input.category},
                               {"contact", input.contact},     {"contactConsent", input.contactConsent},
                               {"requestId", input.requestId}, {"subject", input.subject}};
  return support_request<SupportDetail>(state, kTickets, body);
}

Result<SupportDetail, lib::AppError> support_reply(AccountState& state, std::string_view ticket_id,
                                                   std::string_view request_id, std::string_view body) {
  if (!base::is_uuid_text(request_id)) return unexpected(refused());
  // A body of exactly 4000 characters is accepted and one of 4001 refused.
  if (base::is_blank(body) || base::count_chars(body) > kMaxSupportBodyChars) return unexpected(refused());
  if (!base::is_uuid_text(ticket_id)) return unexpected(refused());
  return support_request<SupportDetail>(state, ticket_path(ticket_id, "/reply"),
                                        nlohmann::json{{"body", body}, {"requestId", request_id}});
}

Result<SupportDetail, lib::AppError> support_cancel(AccountState& state, std::string_view ticket_id,
                                                    std::uint32_t revision) {
  if (!base::is_uuid_text(ticket_id)) return unexpected(refused());
  // A list holding one pair that starts with a string becomes an object, so revision 7 goes out as
  // {"revision":7}, not as an array.
  return support_request<SupportDetail>(state, ticket_path(ticket_id, "/cancel"),
                                        nlohmann::json{{"revision", revision}});
}

}  // namespace parlune::account
