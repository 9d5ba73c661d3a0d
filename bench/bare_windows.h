// The bare WebKitGTK program the desktop benchmarks compare with: the
// program's two windows, each a plain view of a one-element page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace parlune::bench {

struct BareWindow {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

struct BareWindows {
  BareWindow overlay;
  BareWindow settings;
};

// A null context is WebKit's default one.
inline BareWindow bare_page_window(WebKitWebContext* context, const char* html) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  GtkWidget* view = context != nullptr ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr))
                                       : webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "http://localhost/");
  gtk_widget_show(view);
  return {window, WEBKIT_WEB_VIEW(view)};
}

// The overlay's window first, as the program makes them; the settings window
// is shown, the overlay's only realized unless `show_overlay`.
inline BareWindows open_bare_windows(WebKitWebContext* context, bool show_overlay) {
  BareWindows windows;
  windows.overlay = bare_page_window(context, "<p>overlay</p>");
  if (show_overlay) {
    gtk_widget_show(windows.overlay.window);
  } else {
    gtk_widget_realize(windows.overlay.window);
  }
  windows.settings = bare_page_window(context, "<p>settings</p>");
  gtk_widget_show(windows.settings.window);
  return windows;
}

}  // namespace parlune::bench
