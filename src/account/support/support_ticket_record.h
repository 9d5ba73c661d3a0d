// The managed service's support desk: a ticket, one message of its
// conversation, and the detail answer that carries both. Handed to the page
// as decoded, never stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::account {

struct SupportTicket {
  std::string id;
  std::string number;  // shown to the user; a JSON number is refused
  std::string subject;
  std::string category;
  std::string status;  // waiting, active, awaiting_user, resolved, cancelled, or any other text
  std::optional<std::string> contact;
  std::string createdAt;  // as the service writes it, not parsed
  std::string updatedAt;
  std::optional<std::uint32_t> queuePosition;
  std::uint32_t unread = 0;
  std::uint32_t revision = 0;  // sent back with a cancel request

  bool operator==(const SupportTicket&) const = default;
};
PARLUNE_RECORD(SupportTicket, id, number, subject, category, status, contact, createdAt, updatedAt, queuePosition,
               unread, revision)

struct SupportMessage {
  std::string id;
  std::string author;  // "user" or "admin"
  std::string body;
  std::string createdAt;
  std::optional<std::string> event;  // the new status, on an entry that records a status change

  bool operator==(const SupportMessage&) const = default;
};
PARLUNE_RECORD(SupportMessage, id, author, body, createdAt, event)

struct SupportDetail {
  SupportTicket ticket;
  std::vector<SupportMessage> messages;

  bool operator==(const SupportDetail&) const = default;
};
PARLUNE_RECORD(SupportDetail, ticket, messages)

// The page's new ticket. Its checks are the command's; it goes out with its
// keys ascending.
struct SupportCreate {
  std::string requestId;  // made by the page for one submission, kept across its retries
  std::string subject;
  std::string category;
  std::string body;
  std::string contact;
  bool contactConsent = false;

  bool operator==(const SupportCreate&) const = default;
};
PARLUNE_RECORD(SupportCreate, requestId, subject, category, body, contact, contactConsent)

}  // namespace parlune::account
