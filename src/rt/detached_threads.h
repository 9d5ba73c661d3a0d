// Threads that run on their own, such as a session's tasks, but that the end of
// main still waits for: a task ending after exit had begun would use libraries
// whose static objects are already gone.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/result.h"

namespace parlune::rt {

// Runs fn on a new thread; the system's text when no thread can be made.
Result<void, std::string> spawn_detached(std::function<void()> fn);

// Waits until every thread of spawn_detached has ended, at most `limit`;
// false when some still run.
bool join_detached_threads(std::chrono::milliseconds limit);

}  // namespace parlune::rt
