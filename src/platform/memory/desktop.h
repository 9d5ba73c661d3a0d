// Every desktop service in memory, bundled as the shell receives them.
#pragma once

#include "platform/desktop.h"
#include "platform/memory/desktop_services.h"
#include "platform/memory/global_shortcuts.h"
#include "platform/memory/window_host.h"

namespace parlune::platform::memory {

struct MemoryDesktop {
  MemoryWindowHost windows;
  MemoryGlobalShortcuts shortcuts;
  MemoryDialogs dialogs;
  MemoryNotifications notifications;
  MemoryTray tray;
  MemorySingleInstance single_instance;
  MemoryOsVersion os_version;

  Desktop desktop() { return Desktop{windows, shortcuts, dialogs, notifications, tray, single_instance, os_version}; }
};

}  // namespace parlune::platform::memory
