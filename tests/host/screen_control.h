// The test host's control of the in-memory screen: the POST /test/screen body
// read into a screen script, and the GET answer of the monitors captured.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "platform/memory/memory_screen.h"

namespace parlune::host {

// {"monitors": [{id, name, x, y, width, height, primary, png | rgba | fail}],
//  "cursor": {x, y} | null, "fail"?}; the reason when it is not such a body.
Result<platform::memory::ScreenScript, std::string> parse_screen_script(const std::string& body);

// {"captured": [ids, in order]}.
nlohmann::json captured_monitors(const platform::memory::MemoryScreen& screen);

}  // namespace parlune::host
