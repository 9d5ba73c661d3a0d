// The framework's own window operations that the pages call on their window
// ("plugin:window|outer_position" and the rest), checked against the grants
// of the calling window and answered as JSON.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "platform/window_host.h"

namespace parlune::platform {

inline constexpr std::string_view kFrameworkOperationPrefix = "plugin:";

// The result's JSON, or the refusal / failure text the page receives.
Result<nlohmann::json, std::string> run_window_operation(Window& caller, std::string_view operation,
                                                         const nlohmann::json& arguments);

}  // namespace parlune::platform
