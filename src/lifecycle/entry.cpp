/*
 * Starts the desktop program and routes what the framework reports. `run` claims the single
 * instance first, then connects the handlers, builds the context, installs the page server and
 * enters the event loop, whose set-up callback fills the shared state. The handlers hold the
 * application weakly, while work sent to the pool holds it strongly until it is done.
 */
#include "lifecycle/entry.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "app_session/app_session_state.h"
#include "base/stack_thread.h"
#include "lib/dispatcher.h"
#include "lib/window_labels.h"
#include "lifecycle/commands.h"
#include "lifecycle/desktop_app.h"
#include "lifecycle/main_window.h"
#include "lifecycle/setup.h"
#include "lifecycle/shutdown.h"
#include "lifecycle/window_events.h"
#include "os/overlay_dock.h"
#include "os/shortcut_actions.h"
#include "os/window.h"
#include "rt/task_pool.h"

namespace parlune::lifecycle {

Result<AppContext, std::string> build_context() {
  // Empty until the new thread fills it. Both branches assign it and the call waits for the
  // thread, so the reference capture and the dereference below hold.
  std::optional<Result<AppContext, std::string>> result;
  base::run_with_stack(kContextStackBytes, [&result] {
    auto config = lib::parse_app_config(lib::application_configuration_document());
    if (!config) {
      result = unexpected(config.error());
    } else {
      result = AppContext{std::move(*config), lib::embedded_page_table()};
    }
  });
  return std::move(*result);
}

void second_launch_task(lib::AppHandle& app) {
  auto state = app.states().find<app_session::AppSessionState>();
  // A later start can arrive before set-up has registered the session; there is no overlay to
  // bring back then.
  if (!state) return;
  (void)os::dock_overlay(app, *state, false);
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return;
  bool shown = false;
  {
    // The lock covers only the change of mode and is released before the fallback or the
    // announcement runs.
    auto mode = state->window_mode.lock();
    shown = os::set_window_hidden(app, *mode, overlay, false).has_value();
  }
  // The fallback only posts the showing, so no new mode is announced on this path.
  if (!shown) {
    os::post_show_window_protected(app, overlay);
    return;
  }
  os::announce_window_mode(*state);
}

void handle_second_launch(lib::AppHandle& app, const platform::SecondLaunch&) {
  rt::spawn([app = app.shared_from_this()] { second_launch_task(*app); });
  show_main_window(app);
}

void on_global_shortcut(lib::AppHandle& app, const platform::Shortcut& shortcut, platform::ShortcutState state) {
  // The shortcut is captured by value because the handler's reference need not outlive this call.
  rt::spawn([app = app.shared_from_this(), shortcut, state] { os::shortcut_action_task(*app, shortcut, state); });
}

void connect_desktop(const std::shared_ptr<lib::AppHandle>& app, std::shared_ptr<const lib::CommandRegistry> commands) {
  // Handlers stored in the desktop services must not keep the application alive. Once it is gone,
  // a window may close, shortcuts and stop requests do nothing, and a command call is answered
  // with false.
  std::weak_ptr<lib::AppHandle> weak = app;
  auto& desktop = app->desktop();
  desktop.windows.set_window_event_handler([weak](platform::Window& window, const platform::WindowEvent& event) {
    auto handle = weak.lock();
    return handle ? on_window_event(*handle, window, event) : platform::CloseDecision::Allow;
  });
  desktop.shortcuts.set_handler([weak](const platform::Shortcut& shortcut, platform::ShortcutState state) {
    if (auto handle = weak.lock()) on_global_shortcut(*handle, shortcut, state);
  });
  // A logout's SIGTERM (or Ctrl+C, a closed terminal) ends the program as the tray's Quit does.
  desktop.stop_requests.set_handler([weak] {
    if (auto handle = weak.lock()) begin_shutdown(*handle);
  });
  desktop.windows.set_command_hook([weak, commands = std::move(commands)](platform::CommandCall&& call) {
    auto handle = weak.lock();
    return handle && lib::invoke_dispatcher(*commands, *handle, std::move(call));
  });
}

int run(platform::Desktop desktop, std::ostream& errors) {
  auto app = std::make_shared<DesktopApp>(desktop);
  std::weak_ptr<lib::AppHandle> weak = app;

  auto role = desktop.single_instance.claim([weak](platform::SecondLaunch launch) {
    if (auto handle = weak.lock()) handle_second_launch(*handle, launch);
  });
  if (!role) {
    errors << "Parlune startup failed: " << role.error() << "\n";
    return 1;
  }
  // Leaves before any command, context or window exists, so a later start touches no data.
  if (*role == platform::InstanceRole::Second) return 0;

  auto commands = std::make_shared<lib::CommandRegistry>();
  register_application_commands(*commands);
  connect_desktop(app, commands);

  auto context = build_context();
  if (!context) {
    errors << "building the built-in context failed: " << context.error() << "\n";
    return 101;
  }
  // The page server takes its own copy, as set-up still reads `context` below.
  desktop.windows.set_page_server(
      [context = *context](std::string_view path) { return lib::serve_page(context.pages, context.config.csp, path); });

  // An error here means that set-up failed; otherwise the value is the exit code handed to the
  // system.
  auto outcome = desktop.windows.run([&] { return setup_app(*app, context->config); });
  if (!outcome) {
    errors << "Parlune startup failed: error encountered during setup hook: " << outcome.error() << "\n";
    return 1;
  }
  return *outcome;
}

}  // namespace parlune::lifecycle
