// The windows a test looks for on the X display, found over XCB. A window
// that goes away while the search reads it (a starting program's transient
// windows, a closing dialog) is left out and the search goes on; `xdotool
// search` ends with an X error then, which reads as "no such window".
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::test {

enum class TitleMatch { Whole, Start, Part };

// The viewable windows whose title matches, in the display's tree order, as
// decimal ids (what xdotool and ImageMagick take). None without a display.
std::vector<std::string> visible_windows(std::string_view title, TitleMatch match = TitleMatch::Whole);

// Waits up to `limit` for at least one such window; empty when none showed.
std::vector<std::string> wait_for_visible_windows(std::string_view title, TitleMatch match,
                                                  std::chrono::milliseconds limit);

}  // namespace parlune::test
