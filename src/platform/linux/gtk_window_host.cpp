/*
 * Owns the page windows and the web context they share, and answers the pages' requests for
 * content. Requests arrive at serve_request, which asks the installed page server through serve()
 * and turns its answer into a WebKit response. Window events and page commands go the other way,
 * through raise() and take_call(), to handlers set from outside. mutex_ guards the window list and
 * these handlers, and is held just long enough to read or change them. Work that touches GTK is
 * sent to the UI thread, where run() keeps the main loop going until exit().
 */
#include "platform/linux/gtk_window_host.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "json/writer.h"
#include "platform/linux/gdk_monitor.h"
#include "platform/linux/gl_renderer.h"
#include "platform/linux/gtk_page_window.h"
#include "platform/linux/page_delivery.h"

namespace parlune::platform::linux_desktop {
namespace {

void fail_request(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_request(WebKitURISchemeRequest* request, gpointer host_pointer) {
  auto& host = *static_cast<GtkWindowHost*>(host_pointer);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin = kPageOrigin;
  // The slash matters: with the bare origin as prefix, an address whose host merely starts with
  // the same text, such as the origin followed by "2/page", would pass too.
  if (uri != origin && !uri.starts_with(origin + "/")) {
    fail_request(request, "asset not found: " + uri);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = host.serve(path != nullptr ? path : "/");
  if (!served) {
    fail_request(request, served.error());
    return;
  }
  // g_bytes_new copies the body, so the stream can be read after served is gone. Each later unref
  // drops only the local reference, as the next object holds its own.
  GBytes* body = g_bytes_new(served->body.data(), served->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  // Classic scripts are refused unless the type is among the headers too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  if (served->csp) soup_message_headers_append(headers, "Content-Security-Policy", served->csp->c_str());
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

GtkWindowHost::GtkWindowHost(const std::filesystem::path& storage_folder) : gpu_compositing_(detect_gpu_compositing()) {
  // On software GL a composited page's painting on "the GPU" runs on the CPU
  // anyway, and keeps its textures and shader programs while the page is
  // hidden (about 40 MB for the warmed overlay): its tiles are painted on the
  // CPU instead and only composited through GL. The page processes, all
  // started later, take it from this environment; a value already set is kept.
  if (!gpu_compositing_) g_setenv(kCpuPaintingVariable, "1", FALSE);
  const std::string data = (storage_folder / "webview").string();
  const std::string cache = (storage_folder / "webview-cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // The context keeps this host as a bare pointer, so the host must stay at one address while
  // requests can arrive.
  webkit_web_context_register_uri_scheme(context_, kPageScheme, serve_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

GtkWindowHost::~GtkWindowHost() {
  std::vector<std::shared_ptr<GtkPageWindow>> windows;
  {
    std::lock_guard lock(mutex_);
    // The windows are released outside the lock, so their teardown can call methods that take it;
    // forget() then finds an empty list and returns. The context goes last, after this list has
    // let go of its windows.
    windows.swap(windows_);
  }
  windows.clear();
  g_object_unref(context_);
}

Result<std::shared_ptr<Window>, std::string> GtkWindowHost::create_window(const WindowSpec& spec) {
  return rt::run_on_ui(ui_, [&]() -> Result<std::shared_ptr<Window>, std::string> {
    // Check and insertion share one UI-thread job, so two calls with the same label cannot both
    // pass. A closed window no longer counts, which frees its label.
    if (window(spec.label)) return unexpected("a window labelled `" + spec.label + "` already exists");
    auto created = std::make_shared<GtkPageWindow>(*this, context_, spec);
    {
      std::lock_guard lock(mutex_);
      // Listed before open(), but window() and windows() skip it until its GTK window exists.
      windows_.push_back(created);
    }
    created->open();
    return std::shared_ptr<Window>(created);
  });
}

std::shared_ptr<Window> GtkWindowHost::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& window : windows_) {
    if (window->label() == label && window->alive()) return window;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Window>> GtkWindowHost::windows() {
  std::lock_guard lock(mutex_);
  // A snapshot of shared pointers: callers can walk it without the lock while windows come and go.
  std::vector<std::shared_ptr<Window>> open;
  for (const auto& window : windows_) {
    if (window->alive()) open.push_back(window);
  }
  return open;
}

Result<std::optional<Monitor>, std::string> GtkWindowHost::primary_monitor() {
  return rt::run_on_ui(ui_, []() -> Result<std::optional<Monitor>, std::string> {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    // Having no primary monitor is a success with an empty value, not an error.
    if (monitor == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>(monitor_of(monitor));
  });
}

Status GtkWindowHost::emit(std::string_view event, const nlohmann::ordered_json& payload,
                           std::optional<std::string_view> target) {
  // The message is built before posting, so event, payload and target need not outlive the call.
  // The target only travels inside the message: each open window is sent it. Success means posted,
  // not delivered.
  ui_.post([this, message = event_delivery(event, json::write(payload), target)] {
    for (const auto& window : windows()) {
      auto page = std::static_pointer_cast<GtkPageWindow>(window);
      page->deliver(message, page->page_generation());
    }
  });
  return {};
}

Result<int, std::string> GtkWindowHost::run(std::function<Result<void, std::string>()> setup) {
  // A failed setup returns its error and the main loop never starts.
  if (auto done = setup(); !done) return unexpected(done.error());
  gtk_main();
  return exit_code_;
}

void GtkWindowHost::exit(int code) {
  ui_.post([this, code] {
    // Set before quitting, because run() reads it as soon as gtk_main returns.
    exit_code_ = code;
    gtk_main_quit();
  });
}

void GtkWindowHost::set_page_server(PageServer server) {
  std::lock_guard lock(mutex_);
  page_server_ = std::move(server);
}

void GtkWindowHost::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  event_handler_ = std::move(handler);
}

void GtkWindowHost::set_command_hook(CommandHook hook) {
  std::lock_guard lock(mutex_);
  command_hook_ = std::move(hook);
}

CloseDecision GtkWindowHost::raise(Window& window, const WindowEvent& event) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Calling a copy outside the lock lets the handler use the host, even to replace itself.
    // Without a handler the answer is Allow.
    handler = event_handler_;
  }
  return handler ? handler(window, event) : CloseDecision::Allow;
}

bool GtkWindowHost::take_call(platform::CommandCall&& call) {
  CommandHook hook;
  {
    std::lock_guard lock(mutex_);
    hook = command_hook_;
  }
  // False when no hook is set, in which case call has not been moved from, or when the hook itself
  // returns false.
  return hook && hook(std::move(call));
}

Result<platform::ServedPage, std::string> GtkWindowHost::serve(std::string_view path) {
  PageServer server;
  {
    std::lock_guard lock(mutex_);
    server = page_server_;
  }
  if (!server) return unexpected("asset not found: " + std::string(path));
  return server(path);
}

// Takes a window off the list while keeping it alive: the posted job holds a reference until the
// UI thread gets to it. An unknown or already forgotten window is ignored.
void GtkWindowHost::forget(GtkPageWindow* window) {
  std::shared_ptr<GtkPageWindow> released;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    released = *it;
    windows_.erase(it);
  }
  // Released after the signal that got here has returned.
  ui_.post([released] {});
}

}  // namespace parlune::platform::linux_desktop
