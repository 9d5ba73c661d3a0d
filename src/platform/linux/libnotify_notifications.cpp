/*
 * Shows desktop notifications, connecting to libnotify on the first call and disconnecting in the
 * destructor. The mutex keeps two threads from initialising at once; a failed start leaves the
 * flag false, so the next call tries again.
 */
#include "platform/linux/libnotify_notifications.h"

#include <libnotify/notify.h>

#include <string>

namespace parlune::platform::linux_desktop {

LibnotifyNotifications::~LibnotifyNotifications() {
  if (initialised_) notify_uninit();
}

Result<void, std::string> LibnotifyNotifications::notify(std::string_view title, std::string_view body) {
  std::lock_guard lock(mutex_);
  if (!initialised_) {
    if (!notify_init("Parlune")) return unexpected(std::string("the notification service cannot be reached"));
    initialised_ = true;
  }
  // libnotify needs null-terminated text, which a string_view does not promise.
  const std::string summary(title);
  const std::string text(body);
  NotifyNotification* notification = notify_notification_new(summary.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (shown) return {};
  // Copied before g_clear_error frees the message.
  std::string reason = error != nullptr ? error->message : "the notification was not shown";
  g_clear_error(&error);
  return unexpected(reason);
}

}  // namespace parlune::platform::linux_desktop
