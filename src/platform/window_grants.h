// Which window may use which of the framework's own operations. The program's
// commands are outside these grants; an operation no grant names is refused.
#pragma once

#include <string>
#include <string_view>

namespace parlune::platform {

bool framework_operation_granted(std::string_view window_label, std::string_view operation);

// "Command <operation> not allowed by ACL"
std::string acl_refusal(std::string_view operation);

}  // namespace parlune::platform
