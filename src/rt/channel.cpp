/*
 * Turns channel errors into fixed texts: each switch names its enumerators without a default, and
 * a value outside the enum falls through to "channel closed".
 */
#include "rt/channel.h"

namespace parlune::rt {

const char* to_text(SendError error) {
  switch (error) {
    case SendError::Closed: return "channel closed";
    case SendError::Full: return "no available capacity";
    case SendError::Cancelled: return "cancelled";
  }
  return "channel closed";
}

const char* to_text(RecvError error) {
  switch (error) {
    case RecvError::Closed: return "channel closed";
    case RecvError::Cancelled: return "cancelled";
    case RecvError::Timeout: return "timed out";
  }
  return "channel closed";
}

}  // namespace parlune::rt
