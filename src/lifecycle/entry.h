// The desktop program's run: the framework's application assembled (single
// instance, window events, global shortcuts, the set-up hook and the command
// hook), the built-in context built on a thread of its own, then the event
// loop until the shutdown exits.
#pragma once

#include <memory>
#include <ostream>

#include "base/result.h"
#include "lib/app_config.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "lib/page_serving.h"
#include "platform/desktop.h"
#include "platform/global_shortcuts.h"
#include "platform/single_instance.h"

namespace parlune::lifecycle {

// The configuration and the page table the windows are served from.
struct AppContext {
  lib::AppConfig config;
  lib::PageTable pages;
};

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Hands the framework its handlers: window events and global shortcuts to the
// shell, page calls to the command dispatcher.
void connect_desktop(const std::shared_ptr<lib::AppHandle>& app, std::shared_ptr<const lib::CommandRegistry> commands);

// Built on a new thread with an 8 MiB stack and waited for.
Result<AppContext, std::string> build_context();

// The process's exit code: 0 after the shutdown or for a later start, 1 for a
// failed start (one "Parlune startup failed: " line on `errors`), 101 when the
// context cannot be built.
int run(platform::Desktop desktop, std::ostream& errors);

// A later start: the main window to the front; the overlay shown and undocked.
void handle_second_launch(lib::AppHandle& app, const platform::SecondLaunch& launch);
void second_launch_task(lib::AppHandle& app);
// Every press and release of a registered shortcut.
void on_global_shortcut(lib::AppHandle& app, const platform::Shortcut& shortcut, platform::ShortcutState state);

}  // namespace parlune::lifecycle
