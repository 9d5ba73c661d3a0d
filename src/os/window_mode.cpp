/*
 * Builds the JSON event that tells pages the window mode changed, type first, then payload.
 */
#include "os/window_mode.h"

#include "lib/event_payload.h"

namespace parlune::os {

nlohmann::ordered_json window_mode_changed_event(const WindowMode& mode) {
  nlohmann::ordered_json event;
  event["type"] = "windowModeChanged";
  event["payload"] = lib::event_payload(mode);
  return event;
}

}  // namespace parlune::os
