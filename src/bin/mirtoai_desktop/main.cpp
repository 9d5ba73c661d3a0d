// The desktop program. It takes no command-line options: its arguments are
// never read.
#include <gtk/gtk.h>

#include <iostream>

#include "db/database_location.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "rt/detached_threads.h"
#include "rt/task_pool.h"

int main() {
  gtk_init(nullptr, nullptr);
  auto data_folder = parlune::db::app_data_folder();
  if (!data_folder) {
    std::cerr << "Parlune startup failed: " << data_folder.error() << "\n";
    return 1;
  }
  parlune::platform::linux_desktop::LinuxDesktop desktop(*data_folder);
  const int code = parlune::lifecycle::run(desktop.desktop(), std::cerr);
  if (!parlune::rt::join_detached_threads(std::chrono::seconds(5))) {
    std::cerr << "Parlune: a session task still runs at exit\n";
  }
  parlune::rt::join_pools();
  return code;
}
