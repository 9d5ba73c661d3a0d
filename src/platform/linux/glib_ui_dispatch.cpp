/*
 * Queues work on the GLib main loop as one-shot sources, each owning a heap copy of its function.
 */
#include "platform/linux/glib_ui_dispatch.h"

#include <glib.h>

namespace parlune::platform::linux_desktop {

bool GlibUiDispatch::post(std::function<void()> fn) {
  auto* job = new std::function<void()>(std::move(fn));
  return 0 != g_idle_add_full(
                  G_PRIORITY_DEFAULT,
                  [](gpointer data) -> gboolean {
                    (*static_cast<std::function<void()>*>(data))();
                    // Removing the source runs the destroy notify below, which deletes the job.
                    return G_SOURCE_REMOVE;
                  },
                  job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace parlune::platform::linux_desktop
