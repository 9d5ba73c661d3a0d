/*
 * Builds the services in the order the header declares them: windows_ comes first because the
 * shortcuts, dialogs, tray and secret prompt take it or its UI dispatcher.
 */
#include "platform/linux/linux_desktop.h"

#include <utility>

namespace parlune::platform::linux_desktop {

LinuxDesktop::LinuxDesktop(const std::filesystem::path& data_folder,
                           std::unique_ptr<UnixSingleInstance> single_instance)
    : windows_(data_folder),
      shortcuts_(windows_.ui()),
      dialogs_(windows_),
      tray_(windows_.ui(), data_folder / "tray"),
      single_instance_(std::move(single_instance)),
      prompt_(std::make_shared<GtkSecretPrompt>(windows_.ui())) {}

}  // namespace parlune::platform::linux_desktop
