// Unsaved changes of the settings page, consulted before the program closes.
#pragma once

#include <atomic>

namespace parlune::lifecycle {

struct CloseGuard {
  std::atomic<bool> unsaved{false};    // the settings page reports unsaved changes
  std::atomic<bool> reviewing{false};  // a "review-close" question is open on that page
};

}  // namespace parlune::lifecycle
