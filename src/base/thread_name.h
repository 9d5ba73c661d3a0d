// Names the calling thread, so that debuggers, top and crash reports show which
// of the program's threads is which.
#pragma once

#include <string_view>

namespace parlune::base {

// The system keeps at most 15 bytes of a thread name; longer names are cut there.
void name_current_thread(std::string_view name);

}  // namespace parlune::base
