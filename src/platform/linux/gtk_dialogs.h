// Native message and file dialogs on GTK.
#pragma once

#include "platform/dialogs.h"
#include "platform/linux/gtk_window_host.h"

namespace parlune::platform::linux_desktop {

// Needs the window host for its UI thread and for the parents of file choosers, so the host must
// outlive it. The file calls block until the user answers.
class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkWindowHost& windows) : windows_(windows) {}
  void show_message(MessageKind kind, std::string_view title, std::string_view text) override;
  FileChoice save_file(const SaveFileRequest& request) override;
  FileChoice open_file(const OpenFileRequest& request) override;

 private:
  GtkWindowHost& windows_;
};

}  // namespace parlune::platform::linux_desktop
