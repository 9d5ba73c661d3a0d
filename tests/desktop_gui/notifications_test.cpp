// Notifications through the session's notification daemon (dunst in the
// headless desktop).
#include <gtest/gtest.h>

#include "platform/linux/libnotify_notifications.h"

namespace parlune::platform::linux_desktop {
namespace {

TEST(Notifications, TheDaemonTakesThem) {
  LibnotifyNotifications notifications;
  auto shown = notifications.notify("Interview in 10 minutes", "Backend engineer, Acme");
  EXPECT_TRUE(shown) << shown.error();
  EXPECT_TRUE(notifications.notify("Second notice", ""));
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
