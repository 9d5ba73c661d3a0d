// The page side of the bridge, injected into the top frame of each window
// before any page script runs: window.__PARLUNE_BRIDGE__ for the page client
// (commands, stream channels, events, the window operations), reaching the
// core through the window's own script message handler.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace parlune::platform::linux_desktop {

inline constexpr std::string_view kBridgeHandlerName = "parlune";

// The script for one window; `secret` is known only to this script, so frames
// that did not get it cannot call the core. `platform` is the platform's facts
// the pages read from the bridge.
std::string bridge_script(std::string_view window_label, std::string_view secret,
                          const nlohmann::ordered_json& platform);

}  // namespace parlune::platform::linux_desktop
