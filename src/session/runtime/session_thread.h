// The named threads of a session's tasks. An exception that escapes a task
// must not end the program: it is logged under the task's name and reported
// as an internal error, which stops the session.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::session {

// Runs body (movable, called once) on a detached thread named `name` that
// the end of main waits for; the system's text when no thread can be made.
template <class Body>
Result<void, std::string> spawn_session_thread(std::string name, rt::CancellationToken stop,
                                               std::shared_ptr<lib::AppHandle> app, Body body);

// What the thread does when the body throws.
void report_task_fault(const std::string& name, const char* what, const rt::CancellationToken& stop,
                       lib::AppHandle* app);

// Waits for fn, run on the blocking pool, or for the token, whichever comes
// first; nothing when the token came first (fn still runs to its end).
template <class T>
std::optional<T> run_blocking_until_cancelled(std::function<T()> fn, const rt::CancellationToken& stop);

}  // namespace parlune::session

#include "session/runtime/session_thread_impl.h"
