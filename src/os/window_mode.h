// The overlay's window mode as the pages see it, and the state the core keeps
// around it: the hold-to-interact flag and the docked flag, which never leave
// the core.
#pragma once

#include "records/record.h"

namespace parlune::os {

struct WindowMode {
  bool stealth = false;       // excluded from screen capture
  bool clickThrough = false;  // clicks pass to the window below
  bool hidden = false;
  float bgOpacity = 0.88f;  // 0.4 to 0.95 once set; the set-up reads the stored value

  bool operator==(const WindowMode&) const = default;
};
PARLUNE_RECORD(WindowMode, stealth, clickThrough, hidden, bgOpacity)

struct WindowModeState {
  WindowMode mode;
  bool temporaryInteractive = false;  // the overlay takes clicks even in click-through mode
  bool docked = false;                // mirrors the dock record; suspends click-through
};

}  // namespace parlune::os
