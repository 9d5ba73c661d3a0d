// What the pages learn about the platform once, from the bridge that carries
// their calls: the column of the platform words their texts take, and whether
// this window system can keep a window out of screen capture.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/window_host.h"

namespace parlune::platform {

// The column of the platform words table that names this build's parts.
#ifdef _WIN32
inline constexpr std::string_view kPlatformWordsColumn = "windows";
#else
inline constexpr std::string_view kPlatformWordsColumn = "linux";
#endif

// {"words": column, "captureProtection": bool}, as the bridge hands it to a page.
nlohmann::ordered_json platform_facts(const WindowHost& windows);

}  // namespace parlune::platform
