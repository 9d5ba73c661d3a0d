/*
 * Spells each reason for its JSON form; a value outside the enum falls back to "userCancel"
 * instead of an empty name.
 */
#include "session/cancel_reason.h"

namespace parlune::session {

std::string_view cancel_reason_name(CancelReason reason) {
  switch (reason) {
    case CancelReason::NewSpeech: return "newSpeech";
    case CancelReason::UserCancel: return "userCancel";
    case CancelReason::Failover: return "failover";
    case CancelReason::SessionStopped: return "sessionStopped";
  }
  return "userCancel";
}

}  // namespace parlune::session
