// The desktop services one run of the program uses, as one bundle handed to the
// shell: the window framework and its plugins.
#pragma once

#include "platform/dialogs.h"
#include "platform/global_shortcuts.h"
#include "platform/notifications.h"
#include "platform/os_version.h"
#include "platform/single_instance.h"
#include "platform/tray.h"
#include "platform/window_host.h"

namespace parlune::platform {

struct Desktop {
  WindowHost& windows;
  GlobalShortcuts& shortcuts;
  Dialogs& dialogs;
  Notifications& notifications;
  Tray& tray;
  SingleInstance& single_instance;
  OsVersionSource& os_version;
};

}  // namespace parlune::platform
