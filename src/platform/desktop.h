// The desktop services one run of the program uses, as one bundle handed to the
// shell: the window framework and its plugins, and the platform services the
// commands use.
#pragma once

#include <memory>

#include "platform/audio_devices.h"
#include "platform/credential_store.h"
#include "platform/dialogs.h"
#include "platform/global_shortcuts.h"
#include "platform/launcher.h"
#include "platform/native_prompt.h"
#include "platform/notifications.h"
#include "platform/os_version.h"
#include "platform/screen_capture.h"
#include "platform/single_instance.h"
#include "platform/stop_requests.h"
#include "platform/tray.h"
#include "platform/update_installer.h"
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
  // Shared with the commands that use them, as state objects.
  std::shared_ptr<CredentialStore> credentials;
  std::shared_ptr<Launcher> launcher;
  std::shared_ptr<NativePrompt> prompt;
  std::shared_ptr<AudioHost> audio;
  std::shared_ptr<UpdateInstaller> update_installer;
  std::shared_ptr<ScreenCapture> screen;
  StopRequests& stop_requests;
};

}  // namespace parlune::platform
