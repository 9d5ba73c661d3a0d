// The overlay's window mode as the pages see it, and the state it lives in:
// the mode plus the two flags that never leave the core.
#pragma once

#include "records/record.h"

namespace parlune::os {

struct WindowMode {
  bool stealth = false;       // excluded from screen capture
  bool clickThrough = false;  // clicks pass through to the window below
  bool hidden = false;
  float bgOpacity = 0.88f;  // 0.4 .. 0.95

  bool operator==(const WindowMode&) const = default;
};
PARLUNE_RECORD(WindowMode, stealth, clickThrough, hidden, bgOpacity)

inline constexpr float kMinOpacity = 0.4f;
inline constexpr float kMaxOpacity = 0.95f;
inline constexpr float kDefaultOpacity = 0.88f;

struct WindowModeState {
  WindowMode mode;
  bool temporary_interactive = false;  // the hold-to-interact shortcut is down
  bool docked = false;                 // docked as a tab: click-through is suspended
};

}  // namespace parlune::os
