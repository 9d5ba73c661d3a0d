// Every desktop service in memory, bundled as the shell receives them.
#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/desktop_services.h"
#include "platform/memory/global_shortcuts.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/memory_screen.h"
#include "platform/memory/recording_launcher.h"
#include "platform/memory/recording_update_installer.h"
#include "platform/memory/scripted_prompt.h"
#include "platform/memory/window_host.h"

namespace parlune::platform::memory {

// Keeps the concrete memory services alive and hands them out together as one Desktop. The tray,
// dialogs, notifications and stop requests each own a mutex and so cannot be copied, which means a
// Desktop can only refer to the members here: this struct must outlive every Desktop made from it,
// and it cannot itself be copied or moved. A test keeps the struct, scripts and inspects the
// services through its members, and the program sees the same objects through the Desktop.
struct MemoryDesktop {
  MemoryWindowHost windows;
  MemoryGlobalShortcuts shortcuts;
  MemoryDialogs dialogs;
  MemoryNotifications notifications;
  MemoryTray tray;
  MemorySingleInstance single_instance;
  MemoryOsVersion os_version;
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  std::shared_ptr<ScriptedPrompt> prompt = std::make_shared<ScriptedPrompt>();
  std::shared_ptr<MemoryAudioHost> audio = std::make_shared<MemoryAudioHost>();
  std::shared_ptr<RecordingUpdateInstaller> update_installer = std::make_shared<RecordingUpdateInstaller>();
  std::shared_ptr<MemoryScreen> screen = std::make_shared<MemoryScreen>();
  MemoryStopRequests stop_requests;

  Desktop desktop() {
    // The services are matched by position, so this order has to follow what Desktop expects.
    return Desktop{windows,  shortcuts, dialogs, notifications,    tray,   single_instance, os_version, credentials,
                   launcher, prompt,    audio,   update_installer, screen, stop_requests};
  }
};

}  // namespace parlune::platform::memory
