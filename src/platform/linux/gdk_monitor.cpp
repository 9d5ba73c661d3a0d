/*
 * Reads a monitor's geometry, work area, model and scale from GDK, whose logical units are
 * multiplied into physical pixels.
 */
#include "platform/linux/gdk_monitor.h"

#include <gdk/gdk.h>

namespace parlune::platform::linux_desktop {
namespace {

// At scale 2, a 1920 by 1080 area at x 1920 becomes 3840 by 2160 at x 3840.
Rect physical(const GdkRectangle& logical, int scale) {
  return Rect{{logical.x * scale, logical.y * scale},
              {static_cast<std::uint32_t>(logical.width * scale), static_cast<std::uint32_t>(logical.height * scale)}};
}

}  // namespace

Monitor monitor_of(GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area;
  GdkRectangle work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{model != nullptr ? model : "", physical(area, scale), physical(work, scale),
                 static_cast<double>(scale)};
}

}  // namespace parlune::platform::linux_desktop
