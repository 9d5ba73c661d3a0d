// A GDK monitor in the framework's physical pixels.
#pragma once

#include "platform/geometry.h"

typedef struct _GdkMonitor GdkMonitor;

namespace parlune::platform::linux_desktop {

Monitor monitor_of(GdkMonitor* monitor);

}  // namespace parlune::platform::linux_desktop
