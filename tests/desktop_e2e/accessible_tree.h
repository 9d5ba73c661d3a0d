// Finds the controls of the real program's windows as assistive technology
// does, through the AT-SPI tree on the session bus: by role and accessible
// name, with their extents on the screen. The program must run with its
// accessibility bridge on (NO_AT_BRIDGE=0).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace parlune::e2e {

struct ScreenBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct AccessibleTarget {
  std::string window;  // the title of the program's window
  std::string role;    // the AT-SPI role name, e.g. "push button", "entry", "check box"
  std::string name;    // the accessible name, or its start up to a space (an entry's label before its placeholder)
};

// Where the first enabled element of the target is once it is there, scrolled
// into the window's view; nothing when it did not appear within the limit.
std::optional<ScreenBox> wait_for_accessible(const AccessibleTarget& target,
                                             std::chrono::seconds limit = std::chrono::seconds(30));

// Whether some element of the window shows this text, as a screen reader reads
// it, within the limit.
bool wait_for_accessible_text(const std::string& window, const std::string& text,
                              std::chrono::seconds limit = std::chrono::seconds(30));

// A real pointer click in the middle of the target once it is there.
bool click_accessible(const AccessibleTarget& target, std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace parlune::e2e
