#include "platform/linux/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <string>

namespace parlune::platform::linux_desktop {

void GtkDialogs::show_message(MessageKind kind, std::string_view title, std::string_view text) {
  const GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                              : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                             : GTK_MESSAGE_INFO;
  const std::string title_text(title);
  const std::string body(text);
  rt::run_on_ui(ui_, [&] {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

}  // namespace parlune::platform::linux_desktop
