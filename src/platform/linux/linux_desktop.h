// Every desktop service of the Linux program, made on the main thread after
// GTK is initialised and bundled as the shell receives them.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/desktop.h"
#include "platform/linux/appindicator_tray.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_secret_prompt.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/libnotify_notifications.h"
#include "platform/linux/linux_os_version.h"
#include "platform/linux/pulse_audio_host.h"
#include "platform/linux/secret_service_store.h"
#include "platform/linux/unix_single_instance.h"
#include "platform/linux/unix_stop_signals.h"
#include "platform/linux/x11_global_shortcuts.h"
#include "platform/linux/xcb_screen_capture.h"
#include "platform/linux/xdg_launcher.h"
#include "platform/linux/xdg_update_installer.h"

namespace parlune::platform::linux_desktop {

// The folder of the runtime folder that holds the instance lock and socket.
inline constexpr const char* kInstanceFolder = "com.mirtoai.desktop";

class LinuxDesktop {
 public:
  // `data_folder` keeps the pages' storage and the tray icon file;
  // `single_instance` may have been taken before the toolkit started.
  explicit LinuxDesktop(
      const std::filesystem::path& data_folder,
      std::unique_ptr<UnixSingleInstance> single_instance = std::make_unique<UnixSingleInstance>(kInstanceFolder));

  Desktop desktop() {
    return Desktop{windows_,    shortcuts_,   dialogs_,  notifications_, tray_,  *single_instance_,
                   os_version_, credentials_, launcher_, prompt_,        audio_, update_installer_,
                   screen_,     stop_signals_};
  }

 private:
  GtkWindowHost windows_;
  X11GlobalShortcuts shortcuts_;
  GtkDialogs dialogs_;
  LibnotifyNotifications notifications_;
  AppIndicatorTray tray_;
  std::unique_ptr<UnixSingleInstance> single_instance_;
  LinuxOsVersion os_version_;
  std::shared_ptr<CredentialStore> credentials_ = std::make_shared<SecretServiceStore>();
  std::shared_ptr<Launcher> launcher_ = std::make_shared<XdgLauncher>();
  std::shared_ptr<NativePrompt> prompt_;
  std::shared_ptr<AudioHost> audio_ = pulse::make_pulse_audio_host();
  std::shared_ptr<UpdateInstaller> update_installer_ = std::make_shared<XdgUpdateInstaller>();
  std::shared_ptr<ScreenCapture> screen_ = std::make_shared<XcbScreenCapture>();
  UnixStopSignals stop_signals_;
};

}  // namespace parlune::platform::linux_desktop
