// The tray on libayatana-appindicator: the icon and its menu, shown by any
// StatusNotifier host. Without one nothing is shown, and nothing fails.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/tray.h"
#include "rt/ui_dispatch.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace parlune::platform::linux_desktop {

class AppIndicatorTray final : public Tray {
 public:
  // The icon is written as a file into `icon_folder`, where the indicator reads it.
  AppIndicatorTray(rt::UiDispatch& ui, std::filesystem::path icon_folder);
  ~AppIndicatorTray() override;

  Result<void, std::string> create(const TraySpec& spec, TrayHandlers handlers) override;
  void relabel(const std::vector<TrayMenuItem>& items) override;

 private:
  rt::UiDispatch& ui_;
  std::filesystem::path icon_folder_;
  AppIndicator* indicator_ = nullptr;
  TrayHandlers handlers_;
  // The menu's entries by item id; only touched on the UI thread.
  std::vector<std::pair<std::string, GtkWidget*>> entries_;
};

}  // namespace parlune::platform::linux_desktop
