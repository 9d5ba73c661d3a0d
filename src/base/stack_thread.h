// Runs one job on a fresh thread with a stack of a chosen size, for work whose
// depth the default stack of a pool thread cannot promise.
#pragma once

#include <cstddef>
#include <functional>

namespace parlune::base {

// Blocks until the job has returned. A thread that cannot be created is fatal:
// the caller has no smaller stack to fall back to.
void run_with_stack(std::size_t stack_bytes, const std::function<void()>& job);

}  // namespace parlune::base
