/*
 * Saves the tray's pixels as a PNG file, builds a GTK menu from the spec's items and gives both to
 * an app indicator, which finds the icon by folder and name. create and relabel do their GTK work
 * through rt::run_on_ui. create records the menu's widgets in entries_, where relabel later finds
 * them by id to change their texts in place. Clicks come back through handlers_, a member the
 * menu's callbacks point into, so they count on the tray object still being there.
 */
#include "platform/linux/appindicator_tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <system_error>
#include <utility>

namespace parlune::platform::linux_desktop {
namespace {

// Both the file's stem and the name the indicator looks up, so the two must stay equal.
constexpr const char* kIconName = "parlune-tray";

// What a click needs to know, one per menu entry. on_menu points at the tray's member instead of a
// copy, so the handler is looked up at the click.
struct MenuItemTarget {
  AppIndicatorTray* tray;
  std::function<void(std::string_view)>* on_menu;
  std::string id;
};

}  // namespace

AppIndicatorTray::AppIndicatorTray(rt::UiDispatch& ui, std::filesystem::path icon_folder)
    : ui_(ui), icon_folder_(std::move(icon_folder)) {}

AppIndicatorTray::~AppIndicatorTray() {
  // Null if create never ran or failed before it made the indicator.
  if (indicator_ != nullptr) g_object_unref(indicator_);
}

Result<void, std::string> AppIndicatorTray::create(const TraySpec& spec, TrayHandlers handlers) {
  return rt::run_on_ui(ui_, [&]() -> Result<void, std::string> {
    handlers_ = std::move(handlers);
    GBytes* bytes = g_bytes_new(spec.icon.rgba.data(), spec.icon.rgba.size());
    // Four bytes a pixel with no padding: a 32 pixel wide icon has rows of 128 bytes. The pixbuf
    // keeps its own reference to the bytes.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(spec.icon.width),
                                  static_cast<int>(spec.icon.height), static_cast<int>(spec.icon.width * 4));
    g_bytes_unref(bytes);
    // A data folder that takes no writes (full, read-only) still gets its tray:
    // the icon then goes to the user's runtime folder.
    const std::filesystem::path runtime_folder =
        std::filesystem::path(g_get_user_runtime_dir()) / "com.mirtoai.desktop" / "tray";
    // Overwritten by each failing folder, so the caller reads the reason of the last one tried.
    std::string failure;
    bool saved = false;
    for (const auto& folder : {icon_folder_, runtime_folder}) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) {
        failure = "the tray icon folder cannot be made: " + error.message();
        continue;
      }
      const std::string icon_file = (folder / (std::string(kIconName) + ".png")).string();
      GError* save_error = nullptr;
      saved = gdk_pixbuf_save(pixbuf, icon_file.c_str(), "png", &save_error, nullptr);
      if (saved) {
        // Remembered because the indicator is given this folder below.
        icon_folder_ = folder;
        break;
      }
      failure = std::string("the tray icon cannot be written: ") +
                (save_error != nullptr ? save_error->message : "unknown error");
      g_clear_error(&save_error);
    }
    g_object_unref(pixbuf);
    if (!saved) return unexpected(failure);

    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : spec.items) {
      GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
      // Owned by the signal connection, whose destroy notify deletes it along with the entry's
      // closure.
      auto* target = new MenuItemTarget{this, &handlers_.on_menu, item.id};
      g_signal_connect_data(
          entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            auto* chosen = static_cast<MenuItemTarget*>(data);
            if (*chosen->on_menu) (*chosen->on_menu)(chosen->id);
          }),
          target, [](gpointer data, GClosure*) { delete static_cast<MenuItemTarget*>(data); }, GConnectFlags{});
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
      entries_.emplace_back(item.id, entry);
    }
    gtk_widget_show_all(menu);

    indicator_ = app_indicator_new_with_path("com.mirtoai.desktop", kIconName,
                                             APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_folder_.string().c_str());
    if (indicator_ == nullptr) return unexpected(std::string("the tray icon cannot be made"));
    app_indicator_set_title(indicator_, spec.tooltip.c_str());
    app_indicator_set_icon_full(indicator_, kIconName, spec.tooltip.c_str());
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  });
}

void AppIndicatorTray::relabel(const std::vector<TrayMenuItem>& items) {
  rt::run_on_ui(ui_, [&] {
    // Ids without a counterpart on the other side are passed over, and the click targets stay as
    // they were.
    for (const auto& [id, entry] : entries_) {
      for (const auto& item : items) {
        if (item.id == id) gtk_menu_item_set_label(GTK_MENU_ITEM(entry), item.text.c_str());
      }
    }
  });
}

}  // namespace parlune::platform::linux_desktop
