// The one result type of the project: a value or an error, never an exception
// across a module boundary.
#pragma once

#include <tl/expected.hpp>

namespace parlune {

template <class T, class E>
using Result = tl::expected<T, E>;

using tl::unexpected;

}  // namespace parlune
