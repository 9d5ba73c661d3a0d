/*
 * Guards a shared in-flight flag with numbered tickets, so that one solve runs at a time and an
 * abandoned one frees its place. take() sets the flag and draws a ticket, and the destructor or a
 * move assignment goes through drop().
 */
#include "session/screen_solve_claim.h"

#include <utility>

namespace parlune::session {

std::optional<ScreenSolveClaim> ScreenSolveClaim::take(std::shared_ptr<std::atomic<bool>> in_flight,
                                                       std::shared_ptr<ScreenSolveTickets> tickets) {
  std::uint64_t ticket = 0;
  {
    // drop() takes the same lock. Between the exchange and the increment it could still find its
    // old ticket the newest and clear the flag just set.
    std::lock_guard lock(tickets->mutex);
    if (in_flight->exchange(true)) return std::nullopt;
    ticket = ++tickets->newest;
  }
  return ScreenSolveClaim(std::move(in_flight), std::move(tickets), ticket);
}

ScreenSolveClaim::ScreenSolveClaim(std::shared_ptr<std::atomic<bool>> in_flight,
                                   std::shared_ptr<ScreenSolveTickets> tickets, std::uint64_t ticket)
    : in_flight_(std::move(in_flight)), tickets_(std::move(tickets)), ticket_(ticket) {}

// Moving empties the source's pointers, so its destructor finds nothing to drop.
ScreenSolveClaim::ScreenSolveClaim(ScreenSolveClaim&& other) noexcept
    : in_flight_(std::move(other.in_flight_)), tickets_(std::move(other.tickets_)), ticket_(other.ticket_) {}

ScreenSolveClaim& ScreenSolveClaim::operator=(ScreenSolveClaim&& other) noexcept {
  if (this != &other) {
    drop();
    in_flight_ = std::move(other.in_flight_);
    tickets_ = std::move(other.tickets_);
    ticket_ = other.ticket_;
  }
  return *this;
}

ScreenSolveClaim::~ScreenSolveClaim() { drop(); }

void ScreenSolveClaim::release() {
  in_flight_.reset();
  tickets_.reset();
}

void ScreenSolveClaim::drop() {
  if (!in_flight_) return;
  {
    std::lock_guard lock(tickets_->mutex);
    if (tickets_->newest == ticket_) in_flight_->store(false);
  }
  release();
}

}  // namespace parlune::session
