// The bare WebKitGTK program the desktop benchmarks compare with: the
// program's two windows, each a view of a one-element page. Plain, with
// WebKit's own settings; or painted as the program paints its own.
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

// A null context is WebKit's default one; unless `composited`, the page
// paints without the compositor.
inline BareWindow bare_page_window(WebKitWebContext* context, const char* html, bool composited = true) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  GtkWidget* view = context != nullptr ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr))
                                       : webkit_web_view_new();
  if (!composited) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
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

// The overlay mapped fully transparent until its page drew two frames, then
// hidden: the program's warm-up of a composited page on software GL.
inline void warm_while_hidden(BareWindow overlay) {
  gtk_widget_set_opacity(overlay.window, 0);
  gtk_widget_show(overlay.window);
  webkit_web_view_call_async_javascript_function(
      overlay.view, "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));", -1, nullptr,
      nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer window) {
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          g_object_unref(value);
        }
        gtk_widget_hide(GTK_WIDGET(window));
        gtk_widget_set_opacity(GTK_WIDGET(window), 1);
      },
      overlay.window);
}

// The two windows as the program makes them: the overlay undecorated,
// translucent and composited, warmed while hidden unless `gpu`; the settings
// page composited on a GPU only, else painted without the compositor.
inline BareWindows open_program_like_windows(WebKitWebContext* context, bool gpu) {
  BareWindows windows;
  windows.overlay = bare_page_window(context, "<p style=\"color:#fff\">overlay</p>");
  GtkWidget* overlay = windows.overlay.window;
  gtk_window_resize(GTK_WINDOW(overlay), 680, 360);
  gtk_window_set_decorated(GTK_WINDOW(overlay), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(overlay), TRUE);
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(overlay)))
    gtk_widget_set_visual(overlay, visual);
  gtk_widget_set_app_paintable(overlay, TRUE);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(windows.overlay.view, &clear);
  if (!gpu) {
    g_signal_connect(windows.overlay.view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
                       if (event == WEBKIT_LOAD_FINISHED) warm_while_hidden({GTK_WIDGET(window), view});
                     }),
                     overlay);
  }
  gtk_widget_realize(overlay);
  windows.settings = bare_page_window(context, "<p>settings</p>", gpu);
  gtk_widget_show(windows.settings.window);
  return windows;
}

}  // namespace parlune::bench
