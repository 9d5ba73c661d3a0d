/*
 * Turns the three stop signals into calls of one handler on the GLib main loop; a second signal
 * ends the process at once.
 */
#include "platform/linux/unix_stop_signals.h"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

namespace parlune::platform::linux_desktop {

UnixStopSignals::~UnixStopSignals() {
  for (const unsigned watch : watches_) {
    if (watch != 0) g_source_remove(watch);
  }
}

void UnixStopSignals::set_handler(std::function<void()> on_stop) {
  on_stop_ = std::move(on_stop);
  const int numbers[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i) {
    // A later call replaces the handler but keeps the watches already installed.
    if (watches_[i] != 0) continue;
    sources_[i] = Source{this, numbers[i]};
    watches_[i] = g_unix_signal_add(
        numbers[i],
        [](gpointer data) -> gboolean {
          const auto* source = static_cast<Source*>(data);
          source->owner->on_signal(source->signal_number);
          return G_SOURCE_CONTINUE;
        },
        &sources_[i]);
  }
}

void UnixStopSignals::on_signal(int signal_number) {
  // SIGINT is 2, so the exit code is 130, as shells report it. _exit() runs no destructors or exit
  // handlers.
  if (stopping_) _exit(128 + signal_number);  // asked again while the shutdown runs
  stopping_ = true;
  if (on_stop_) on_stop_();
}

}  // namespace parlune::platform::linux_desktop
