// The system asking the program to end: a logout, Ctrl+C in a terminal, the
// terminal closing. The program answers with its orderly shutdown.
#pragma once

#include <functional>

namespace parlune::platform {

class StopRequests {
 public:
  virtual ~StopRequests() = default;
  // The handler runs on the UI thread for the first request; a later request,
  // while the shutdown runs, ends the process at once.
  virtual void set_handler(std::function<void()> on_stop) = 0;
};

}  // namespace parlune::platform
