// The application's single command hook: routes a page's named command to its
// registered handler, answering at-once commands on the delivering thread and
// running every other one as a task.
#pragma once

#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/page_call.h"

namespace parlune::lib {

// True when the name is a registered application command; the call is then
// answered, now or later, exactly once. False leaves the call untouched for the
// transport to answer that the command was not found.
bool invoke_dispatcher(const CommandRegistry& commands, AppHandle& app, platform::CommandCall&& call);

}  // namespace parlune::lib
