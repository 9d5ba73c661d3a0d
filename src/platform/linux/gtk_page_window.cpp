/*
 * Puts a WebKit view in a GTK window and carries operations in and events out. Operations
 * returning a Status or Result run through on_ui, which moves them to the UI thread and fails once
 * the window is destroyed. Signals wired in the constructor lead to the on_ methods, which tell
 * the host through raise and the page through deliver. page_generation_ counts committed pages, so
 * a message meant for an earlier page is dropped. A translucent window may first be mapped unseen
 * to warm up its rendering, and warming_ keeps that phase from looking like a real show.
 */
#include "platform/linux/gtk_page_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "json/writer.h"
#include "platform/linux/gdk_monitor.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/page_delivery.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr const char* kCaptureNotApplied = "capture protection is not available on this desktop: not applied";

GdkWindowEdge edge_of(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::West: return GDK_WINDOW_EDGE_WEST;
    case ResizeDirection::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
  }
  // A value matching no case resizes from the south-east corner.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// The window and the view paint the page's colour before its first frame.
void paint_background(GtkWidget* window, WebKitWebView* view, const std::string& color) {
  GdkRGBA rgba;
  if (!gdk_rgba_parse(&rgba, color.c_str())) {
    spdlog::warn("window background {} is not a colour; the toolkit's is kept", color);
    return;
  }
  // The view and the window paint separately, so the colour is set on both: here for the page's
  // area, below through CSS for the window behind it.
  webkit_web_view_set_background_color(view, &rgba);
  GtkCssProvider* provider = gtk_css_provider_new();
  const std::string css = "window { background-color: " + color + "; }";
  if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The style context holds its own reference once the provider is added.
  g_object_unref(provider);
}

// Gives the position in root coordinates, as GTK's move and resize drags expect. Without a
// pointing device x and y stay untouched.
bool pointer_position(GtkWidget* window, int& x, int& y) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return false;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return true;
}

// Only our own pages: links and every other origin are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves response decisions to WebKit's default. The types that remain, navigations and
  // new windows, both carry a navigation decision, which the cast below relies on.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request for a new window is refused even for a page of our own origin, because only plain
  // navigations pass the type check.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && at_own_origin(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    spdlog::warn("Refused navigation away from the program's pages");
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// Video-only camera requests of a camera window; every other request is refused.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer camera) {
  // The type check comes first: the two device questions may only be put to a user media request.
  const bool video_only =
      WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
      webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) &&
      !webkit_user_media_permission_is_for_audio_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
  // camera is a flag packed into the signal's data pointer, not an object.
  if (camera != nullptr && video_only) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

template <class F>
auto GtkPageWindow::on_ui(F&& job) {
  using R = std::invoke_result_t<F&>;
  return rt::run_on_ui(host_.ui(), [&]() -> R {
    // Tested on the UI thread, inside the job: the window may be destroyed between the call and
    // its turn there.
    if (window_ == nullptr) return unexpected(std::string("window destroyed"));
    return job();
  });
}

GtkPageWindow::GtkPageWindow(GtkWindowHost& host, WebKitWebContext* context, WindowSpec spec)
    : host_(host), spec_(std::move(spec)), bridge_(host, *this) {
  // Zero stands for no limit, the meaning apply_size_limits gives it.
  limits_ = SizeLimits{spec_.min_width.value_or(0), spec_.min_height.value_or(0), spec_.max_width.value_or(0),
                       spec_.max_height.value_or(0)};
  WebKitUserContentManager* manager = bridge_.content_manager();
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  // The view holds its own reference to the content manager, so this one is given up.
  g_object_unref(manager);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The practice page plays its question audio without a click.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // Goes with on_permission_request: a window without the camera flag has no media stream at all,
  // besides having its requests denied.
  webkit_settings_set_enable_media_stream(settings, spec_.camera ? TRUE : FALSE);
  // With software GL the compositor's shaders compile on the CPU at a page's
  // first paint. An opaque page paints without the compositor instead; a
  // translucent one keeps it (without, WebKit lays each repaint of a
  // translucent region over the last) and is warmed while hidden.
  if (!host_.gpu_compositing() && !spec_.transparent) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, spec_.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(spec_.width), static_cast<int>(spec_.height));
  gtk_window_set_decorated(window, spec_.decorations);
  gtk_window_set_resizable(window, spec_.resizable);
  gtk_window_set_keep_above(window, spec_.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, spec_.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, spec_.skip_taskbar);
  gtk_window_set_focus_on_map(window, spec_.focus);
  if (spec_.transparent) {
    // The visual has to be chosen before the window is realized. It is null on a screen without an
    // alpha channel, and the default visual then stays.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, visual);
    }
    // Stops GTK from painting the theme's background under the transparent page.
    gtk_widget_set_app_paintable(window_, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  } else if (!spec_.background_color.empty()) {
    paint_background(window_, view_, spec_.background_color);
  }
  apply_size_limits();
  if (spec_.maximized) gtk_window_maximize(window);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Only the view is shown here; the window itself stays hidden until one of the show methods or
  // the warm-up.
  gtk_widget_show(GTK_WIDGET(view_));

  // TRUE from the handler keeps the window open, FALSE lets GTK destroy it.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     return static_cast<GtkPageWindow*>(self)->on_delete();
                   }),
                   this);
  g_signal_connect(window_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<GtkPageWindow*>(self)->on_destroyed(); }),
                   this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPageWindow*>(self)->on_configure();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "realize",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<GtkPageWindow*>(self)->on_realize(); }),
                   this);
  // The page draws its own tooltips: the view's native one follows only pointer
  // motion, so it stayed over whatever replaced its element, and its window is
  // not covered by the overlay's capture protection. Stopping the query before
  // the view's own handler answers it leaves no tooltip to show.
  g_signal_connect(view_, "query-tooltip",
                   G_CALLBACK(+[](GtkWidget* widget, int, int, gboolean, GtkTooltip*, gpointer) -> gboolean {
                     g_signal_stop_emission_by_name(widget, "query-tooltip");
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request),
                   spec_.camera ? GINT_TO_POINTER(1) : nullptr);
  // Committed marks the moment a new document replaces the old one, finished the end of its
  // loading; the first moves the page generation, the second may start the warm-up.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkPageWindow*>(self)->on_page_committed();
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkPageWindow*>(self)->on_page_loaded();
                   }),
                   this);
  // Dropped files are taken here: the view's own drop would navigate to them.
  // It fetches a drag's data while the pointer hovers, so the drop itself asks
  // for the files again and the answer is kept from the view.
  g_signal_connect(
      view_, "drag-drop",
      G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, int, int, guint time, gpointer) -> gboolean {
        const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
        // Drags without files are left to the view's own handling.
        if (g_list_find(gdk_drag_context_list_targets(context), uri_list) == nullptr) return FALSE;
        // Tells the data handler that the next answer belongs to a drop, since answers to the
        // view's requests during hovering arrive on the same signal.
        g_object_set_data(G_OBJECT(widget), "parlune-dropping", GINT_TO_POINTER(1));
        gtk_drag_get_data(widget, context, uri_list, time);
        return TRUE;
      }),
      this);
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                                  guint, guint time, gpointer self) {
                     // Data fetched while hovering: not ours, so the view's handler gets it.
                     if (g_object_get_data(G_OBJECT(widget), "parlune-dropping") == nullptr) return;
                     g_object_set_data(G_OBJECT(widget), "parlune-dropping", nullptr);
                     std::vector<std::filesystem::path> paths;
                     // Null if the data holds no addresses; the drop is then reported with an
                     // empty list.
                     if (gchar** uris = gtk_selection_data_get_uris(data)) {
                       for (gchar** uri = uris; *uri != nullptr; ++uri) {
                         if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
                           paths.emplace_back(file);
                           g_free(file);
                         }
                       }
                       g_strfreev(uris);
                     }
                     g_signal_stop_emission_by_name(widget, "drag-data-received");
                     // Reports success without asking the source to delete, so the dragged files
                     // stay where they are.
                     gtk_drag_finish(context, TRUE, FALSE, time);
                     static_cast<GtkPageWindow*>(self)->on_files_dropped(std::move(paths), x, y);
                   }),
                   this);
  g_signal_connect(view_, "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, int x, int y, guint, gpointer self) -> gboolean {
                     static_cast<GtkPageWindow*>(self)->on_drag_over(x, y);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, guint, gpointer self) {
                     static_cast<GtkPageWindow*>(self)->on_drag_leave();
                   }),
                   this);
}

GtkPageWindow::~GtkPageWindow() {
  // Destroying the widget emits "destroy", which reaches on_destroyed; a window that has already
  // gone through that has window_ null and is skipped.
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

void GtkPageWindow::open() {
  // spec_.url is relative to the origin and comes without a leading slash.
  const std::string uri = std::string(kPageOrigin) + "/" + spec_.url;
  webkit_web_view_load_uri(view_, uri.c_str());
}

double GtkPageWindow::scale() const { return window_ != nullptr ? gtk_widget_get_scale_factor(window_) : 1.0; }

void GtkPageWindow::apply_size_limits() {
  GdkGeometry geometry{};
  int hints = 0;
  // One minimum is enough for a hint, the other then being zero: 400 by 0 limits the width alone.
  // A maximum needs both values, as a zero would be taken as a real bound: 800 by 0 sets no
  // maximum.
  if (limits_.min_width > 0 || limits_.min_height > 0) {
    geometry.min_width = static_cast<int>(limits_.min_width);
    geometry.min_height = static_cast<int>(limits_.min_height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (limits_.max_width > 0 && limits_.max_height > 0) {
    geometry.max_width = static_cast<int>(limits_.max_width);
    geometry.max_height = static_cast<int>(limits_.max_height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Replaces the former hints as a whole, so limits that are now zero are lifted.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void GtkPageWindow::apply_input_shape() {
  GdkWindow* surface = gtk_widget_get_window(window_);
  // The shape belongs to the GDK window, which does not exist before realize; on_realize calls
  // this again.
  if (surface == nullptr) return;
  // An empty region takes no pointer input, so clicks fall through to whatever lies below. A null
  // region, in the other branch, gives the whole window its input back.
  if (ignore_cursor_events_ || warming_) {
    cairo_region_t* nothing = cairo_region_create();
    gdk_window_input_shape_combine_region(surface, nothing, 0, 0);
    cairo_region_destroy(nothing);
  } else {
    gdk_window_input_shape_combine_region(surface, nullptr, 0, 0);
  }
}

Status GtkPageWindow::show() {
  return on_ui([&]() -> Status {
    // Comes first, so that the window is opaque and takes input again, and so that the warm-up's
    // callback does not hide it afterwards.
    end_warm_up();
    gtk_widget_show(window_);
    gtk_window_present(GTK_WINDOW(window_));
    return {};
  });
}

Status GtkPageWindow::show_without_activation() {
  return on_ui([&]() -> Status {
    end_warm_up();
    GtkWindow* window = GTK_WINDOW(window_);
    const gboolean focus_on_map = gtk_window_get_focus_on_map(window);
    // GTK reads this setting as it maps the window, so it is off just for the show and then put
    // back.
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_widget_show(window_);
    gtk_window_set_focus_on_map(window, focus_on_map);
    return {};
  });
}

Status GtkPageWindow::hide() {
  return on_ui([&]() -> Status {
    // With the warm-up ended, its callback finds nothing left to do.
    end_warm_up();
    gtk_widget_hide(window_);
    return {};
  });
}

Status GtkPageWindow::maximize() {
  return on_ui([&]() -> Status {
    gtk_window_maximize(GTK_WINDOW(window_));
    return {};
  });
}

Status GtkPageWindow::focus() {
  return on_ui([&]() -> Status {
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
    return {};
  });
}

Status GtkPageWindow::set_skip_taskbar(bool skip) {
  return on_ui([&]() -> Status {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), skip);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), skip);
    return {};
  });
}

Status GtkPageWindow::set_ignore_cursor_events(bool ignore) {
  return on_ui([&]() -> Status {
    ignore_cursor_events_ = ignore;
    apply_input_shape();
    return {};
  });
}

Status GtkPageWindow::set_no_activate(bool no_activate) {
  return on_ui([&]() -> Status {
    if (warming_) {
      // Set on the window now, it would be overwritten when end_warm_up restores the saved value.
      warm_accept_focus_ = !no_activate;  // taken up when the warm-up ends
    } else {
      gtk_window_set_accept_focus(GTK_WINDOW(window_), !no_activate);
    }
    return {};
  });
}

Status GtkPageWindow::set_icon(const Icon& icon) {
  return on_ui([&]() -> Status {
    // g_bytes_new copies the pixels, so the caller's icon need not outlive the call.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    g_bytes_unref(bytes);
    if (pixbuf == nullptr) return unexpected(std::string("the icon could not be made"));
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    g_object_unref(pixbuf);
    return {};
  });
}

Status GtkPageWindow::destroy() {
  return on_ui([&]() -> Status {
    // Runs on_destroyed before returning, so later operations answer "window destroyed".
    gtk_widget_destroy(window_);
    return {};
  });
}

Result<bool, std::string> GtkPageWindow::is_visible() {
  // GTK counts the window as visible during the warm-up although the user sees nothing, so that
  // phase is taken out.
  return on_ui([&]() -> Result<bool, std::string> { return gtk_widget_get_visible(window_) != FALSE && !warming_; });
}

// No desktop on Linux can keep one window out of screen capture: nothing is
// ever excluded, and a request to exclude one says so.
Result<bool, std::string> GtkPageWindow::capture_excluded() {
  return on_ui([&]() -> Result<bool, std::string> { return false; });
}

Status GtkPageWindow::set_capture_excluded(bool excluded) {
  return on_ui([&]() -> Status {
    if (excluded) return unexpected(std::string(kCaptureNotApplied));
    return {};
  });
}

Result<Point, std::string> GtkPageWindow::outer_position() {
  return on_ui([&]() -> Result<Point, std::string> {
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    // GTK 3 scale factors are whole numbers. At scale 2, GTK's logical 100, 50 is reported as 200,
    // 100.
    const int factor = static_cast<int>(scale());
    return Point{x * factor, y * factor};
  });
}

Result<Size, std::string> GtkPageWindow::inner_size() {
  return on_ui([&]() -> Result<Size, std::string> {
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    const int factor = static_cast<int>(scale());
    return Size{static_cast<std::uint32_t>(width * factor), static_cast<std::uint32_t>(height * factor)};
  });
}

Result<double, std::string> GtkPageWindow::scale_factor() {
  return on_ui([&]() -> Result<double, std::string> { return scale(); });
}

Result<std::optional<Monitor>, std::string> GtkPageWindow::current_monitor() {
  return on_ui([&]() -> Result<std::optional<Monitor>, std::string> {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* surface = gtk_widget_get_window(window_);
    // Before the window is realized it is on no monitor yet, and the primary one stands in.
    // Finding none is a success with an empty value, not a failure.
    GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                             : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>(monitor_of(monitor));
  });
}

Status GtkPageWindow::set_size_limits(const SizeLimits& limits) {
  return on_ui([&]() -> Status {
    limits_ = limits;
    apply_size_limits();
    return {};
  });
}

Status GtkPageWindow::set_position(Point position) {
  return on_ui([&]() -> Status {
    const double factor = scale();
    // Back to logical pixels, rounded half away from zero: at scale 2 a physical x of 101 becomes
    // 51, which outer_position reads back as 102.
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(std::lround(position.x / factor)),
                    static_cast<int>(std::lround(position.y / factor)));
    return {};
  });
}

Status GtkPageWindow::set_size(Size size) {
  return on_ui([&]() -> Status {
    const double factor = scale();
    // GTK accepts no size below 1, and rounding can reach zero: 0.33 of a pixel would.
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, static_cast<int>(std::lround(size.width / factor))),
                      std::max(1, static_cast<int>(std::lround(size.height / factor))));
    return {};
  });
}

Status GtkPageWindow::set_logical_size(double width, double height) {
  return on_ui([&]() -> Status {
    // Already in GTK's logical units, so no scale is applied, unlike in set_size.
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, static_cast<int>(std::lround(width))),
                      std::max(1, static_cast<int>(std::lround(height))));
    return {};
  });
}

Status GtkPageWindow::start_dragging() {
  return on_ui([&]() -> Status {
    int x = 0;
    int y = 0;
    if (!pointer_position(window_, x, y)) return unexpected(std::string("no pointer"));
    // The request comes without a GDK event, so the position is asked for afresh and button 1 is
    // named as the one held. The window manager carries out the move.
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
    return {};
  });
}

Status GtkPageWindow::start_resize_dragging(ResizeDirection direction) {
  return on_ui([&]() -> Status {
    int x = 0;
    int y = 0;
    if (!pointer_position(window_, x, y)) return unexpected(std::string("no pointer"));
    gtk_window_begin_resize_drag(GTK_WINDOW(window_), edge_of(direction), 1, x, y, GDK_CURRENT_TIME);
    return {};
  });
}

GtkWindow* GtkPageWindow::gtk_window() const { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; }

bool GtkPageWindow::deliver(const std::string& message, std::uint64_t page) {
  // The caller names the page generation its message was meant for. With a message for page 3 and
  // page 4 committed meanwhile, this returns false and nothing reaches the new page.
  if (view_ == nullptr || page != page_generation_.load()) return false;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  // Passed as a script argument, so the text needs no escaping.
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(message.c_str()));
  webkit_web_view_call_async_javascript_function(view_, "window.__PARLUNE_RECEIVE__(message);", -1,
                                                 g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
  // Means handed to WebKit, no more: without a callback, an error inside the page goes unnoticed
  // here.
  return true;
}

#ifdef PARLUNE_TESTING
void GtkPageWindow::evaluate_for_test(const std::string& body,
                                      std::function<void(Result<std::string, std::string>)> done) {
  using Done = std::function<void(Result<std::string, std::string>)>;
  if (view_ == nullptr) return done(unexpected(std::string("the page is gone")));
  // WebKit carries a plain pointer, so the function moves to the heap; the callback takes it back
  // into a unique_ptr, which frees it on each way out.
  auto* callback = new Done(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          std::string text = error != nullptr ? error->message : "evaluation failed";
          if (error != nullptr) g_error_free(error);
          return (*finish)(unexpected(std::move(text)));
        }
        char* json = jsc_value_to_json(value, 0);
        // A result without a JSON form is reported as the text null.
        std::string text = json != nullptr ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*finish)(std::move(text));
      },
      callback);
}
#endif

void GtkPageWindow::emit_window_event(const char* name, nlohmann::json payload) {
  // Uses the current generation, so the event goes to the page loaded now. moved travels as
  // window:moved, the name the bridge script's listeners wait for.
  deliver(event_delivery(std::string("window:") + name, json::write(payload), spec_.label), page_generation_.load());
}

bool GtkPageWindow::on_delete() {
  return host_.raise(*this, WindowEvent{WindowEvent::Kind::CloseRequested, {}}) == CloseDecision::Prevent;
}

void GtkPageWindow::on_destroyed() {
  // The host hears of it while window_ and view_ are still set. forget comes last because the host
  // may let go of this object there, so no member may be touched after it.
  host_.raise(*this, WindowEvent{WindowEvent::Kind::Destroyed, {}});
  window_ = nullptr;
  view_ = nullptr;
  host_.forget(this);
}

void GtkPageWindow::on_configure() {
  // The warm-up's map is no move or resize of the window.
  if (warming_) return;
  // A configure event does not say what changed, so position and size are read anew and compared
  // with the last ones reported.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  const int factor = static_cast<int>(scale());
  const Point position{x * factor, y * factor};
  const Size size{static_cast<std::uint32_t>(width * factor), static_cast<std::uint32_t>(height * factor)};
  if (last_position_ != position) {
    // Stored before anyone is told, so that a handler causing another configure is compared with
    // the new position.
    last_position_ = position;
    emit_window_event("moved", {{"x", position.x}, {"y", position.y}});
    host_.raise(*this, WindowEvent{WindowEvent::Kind::Moved, {}});
  }
  if (last_size_ != size) {
    last_size_ = size;
    emit_window_event("resized", {{"width", size.width}, {"height", size.height}});
    host_.raise(*this, WindowEvent{WindowEvent::Kind::Resized, {}});
  }
}

void GtkPageWindow::on_realize() { apply_input_shape(); }

// Messages addressed to the page before this one are refused by deliver from here on.
void GtkPageWindow::on_page_committed() { ++page_generation_; }

void GtkPageWindow::on_page_loaded() {
  // Needed once, and only for a hidden translucent window under software GL. Without a compositing
  // screen the zero opacity would have no effect and the user would see the window.
  const bool warm = spec_.transparent && !host_.gpu_compositing() && !warmed_ && !gtk_widget_get_visible(window_) &&
                    gdk_screen_is_composited(gtk_widget_get_screen(window_));
  if (warm) start_warm_up();
}

// The window is mapped fully transparent, taking no input or focus, until the
// page has drawn two frames; then hidden again where it was.
void GtkPageWindow::start_warm_up() {
  warmed_ = true;
  // Set before the window is mapped, so that on_configure, is_visible and the input shape already
  // treat it as warming.
  warming_ = true;
  GtkWindow* window = GTK_WINDOW(window_);
  // Kept for end_warm_up, as both settings are switched off below.
  warm_accept_focus_ = gtk_window_get_accept_focus(window);
  warm_focus_on_map_ = gtk_window_get_focus_on_map(window);
  int x = 0;
  int y = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_move(window, x, y);  // placed where it is, not where the window manager would
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_set_opacity(window_, 0);
  gtk_widget_show(window_);
  // A window realized earlier sends no new realize signal, so the empty shape is applied here as
  // well.
  apply_input_shape();
  // The frames may come after the window is gone; a weak pointer neither keeps it alive nor
  // dangles.
  std::weak_ptr<GtkPageWindow> self = weak_from_this();
  auto* kept = new std::weak_ptr<GtkPageWindow>(std::move(self));
  webkit_web_view_call_async_javascript_function(
      view_, "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));", -1, nullptr, nullptr,
      nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<GtkPageWindow>> owner(static_cast<std::weak_ptr<GtkPageWindow>*>(data));
        // The value is of no use but has to be released. If the script failed there is none, and
        // the window is still hidden below.
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          g_object_unref(value);
        }
        auto window = owner->lock();
        // warming_ is false when a show or hide ended the warm-up first; hiding now could take
        // away a window the user has asked for.
        if (!window || !window->warming_ || window->window_ == nullptr) return;
        window->end_warm_up();
        gtk_widget_hide(window->window_);
      },
      kept);
}

// Back to the window's own opacity, input and focus; a show or hide during the
// warm-up ends it first.
void GtkPageWindow::end_warm_up() {
  if (!warming_) return;
  // Cleared before apply_input_shape, which would otherwise leave the window without input.
  warming_ = false;
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_widget_set_opacity(window_, 1);
  gtk_window_set_accept_focus(window, warm_accept_focus_);
  gtk_window_set_focus_on_map(window, warm_focus_on_map_);
  // Not simply the full window: if cursor events are to be ignored, the shape stays empty.
  apply_input_shape();
}

void GtkPageWindow::on_files_dropped(std::vector<std::filesystem::path> paths, int x, int y) {
  nlohmann::json listed = nlohmann::json::array();
  // Listed before the paths are moved into the host's event.
  for (const auto& path : paths) listed.push_back(path.string());
  // The grant first: a page that imports the dropped file on the event finds it granted.
  host_.raise(*this, WindowEvent{WindowEvent::Kind::FileDrop, std::move(paths)});
  // The position is in the view's logical pixels as GTK gave it, unlike the physical pixels of
  // moved and resized.
  emit_window_event("drag-drop", {{"type", "drop"}, {"paths", listed}, {"position", {{"x", x}, {"y", y}}}});
}

void GtkPageWindow::on_drag_over(int x, int y) {
  emit_window_event("drag-drop", {{"type", "over"}, {"position", {{"x", x}, {"y", y}}}});
}

void GtkPageWindow::on_drag_leave() { emit_window_event("drag-drop", {{"type", "leave"}}); }

std::string GtkPageWindow::page_uri() const {
  const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  // Empty when the view is gone or has no address yet.
  return uri != nullptr ? uri : "";
}

}  // namespace parlune::platform::linux_desktop
